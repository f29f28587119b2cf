// The reference of the page-open benchmark: the least an emscripten SDL page can do, on the same
// libraries as the game: open the canvas, decode one picture (the loading screen's background)
// from its own small package and draw it once.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;

void frame() {
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    EM_ASM(performance.mark('bare-first-frame'); Module.drawn = true;);
    emscripten_cancel_main_loop();
}
} // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, int(w), int(h), SDL_WINDOW_RESIZABLE);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_Surface* surface = IMG_Load("/res/csb/BG9/loading_bg.png");
    picture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
