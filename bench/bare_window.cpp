// The start-up reference: a bare SDL program that opens what the game opens (a window with the
// same renderer, or headless SDL's software renderer offscreen), loads one picture, draws it,
// presents one frame and says so on a file descriptor, as `blockgame --marks FD` does.
//
//   bare_window [--headless] [--size WxH] --picture FILE --marks FD
//
// It then waits to be stopped, so the process that timed it also sees its peak memory.

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    bool headless = false;
    std::string picture;
    int fd = -1, width = 984, height = 1750;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--headless")
            headless = true;
        else if (a == "--picture" && i + 1 < argc)
            picture = argv[++i];
        else if (a == "--marks" && i + 1 < argc)
            fd = std::atoi(argv[++i]);
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
    }
    if (headless) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (headless) {
        target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    } else {
        // The game's window renderer: OpenGL with vsync asked for.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        renderer = window
                       ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                       : nullptr;
    }
    SDL_Surface* surface = renderer ? IMG_Load(picture.c_str()) : nullptr;
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(surface);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const char line[] = "drawn bare 1\n";
    if (fd >= 0 && write(fd, line, sizeof line - 1) < 0) return 1;

    for (;;) { // until stopped; a window keeps answering its events
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return 0;
        SDL_Delay(10);
    }
}
