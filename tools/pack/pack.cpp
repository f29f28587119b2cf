// bg_pack: packs PNG pictures into one texture and writes the sprite sheet that lists them.
//
//   bg_pack LIST_FILE
//
// The list file has one directive a line ('#' starts a comment):
//   sheet PATH            the sheet JSON to write
//   texture PATH          the texture image to write (.png, or .jpg or .bmp for an opaque sheet;
//                         a .bmp is for an encoder of its own to turn into the JPEG)
//   texture_name TEXT     what the sheet's "texture" member says
//   background R G B      opaque colour under the pictures (JPEG sheets)
//   drawn_scale F         the frames listed after it are drawn F times their pixel size (pictures
//                         stored smaller)
//   no_trim               frames keep their transparent borders (pictures laid on a fixed grid)
//   frame NAME PATH       a picture; NAME is the frame name in the sheet, PATH the rest of the line
//   part PATH TEXT        the frames listed after it go into a texture of their own (written to
//                         PATH, named TEXT by those frames' "texture" member): a screen then decodes
//                         only the part of a sheet it shows
//
// Frames of the same pixels (a loop's held poses) share one rectangle. Transparent borders are trimmed (one
// transparent pixel is kept, so filtering at the edge sees what it saw before); frames are not rotated, lie 2
// px apart, and have their edge pixels copied one pixel outwards so that filtering at a frame's border never
// picks up a neighbour. Rectangles are [x, y, w, h] from the texture's top-left corner, y down; a trimmed or
// scaled frame also gets "size" (the size it is drawn at) and "placed" (where its rect goes in that box).

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPadding = 2;
constexpr int kMaxSide = 4096;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Frame {
    std::string name;
    std::string path;
    Surface image;
    int x = 0;
    int y = 0;
    int fullW = 0, fullH = 0; // the picture before trimming
    int trimX = 0, trimY = 0; // where the trimmed image sat in it
    double drawnScale = 1;
    int part = 0;
    const Frame* sameAs = nullptr; // an earlier frame of the same pixels, whose rectangle it shares
};

struct Part {
    std::string texture;
    std::string textureName;
};

struct Job {
    std::string sheet;
    std::string texture;
    std::string textureName;
    bool opaque = false;
    double drawnScale = 1;
    bool trim = true;
    Uint8 background[3] = {0, 0, 0};
    std::vector<Frame> frames;
    std::vector<Part> parts; // after the first texture
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "bg_pack: %s\n", message.c_str());
    std::exit(1);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

Job readJob(const char* listFile) {
    std::ifstream in(listFile);
    if (!in) fail(std::string("cannot read ") + listFile);
    Job job;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        if (key == "sheet") {
            words >> job.sheet;
        } else if (key == "texture") {
            words >> job.texture;
        } else if (key == "texture_name") {
            words >> job.textureName;
        } else if (key == "background") {
            int r = 0, g = 0, b = 0;
            if (!(words >> r >> g >> b)) fail("bad background on line " + std::to_string(lineNo));
            job.background[0] = Uint8(r);
            job.background[1] = Uint8(g);
            job.background[2] = Uint8(b);
        } else if (key == "no_trim") {
            job.trim = false;
        } else if (key == "drawn_scale") {
            if (!(words >> job.drawnScale) || !(job.drawnScale > 0))
                fail("bad drawn_scale on line " + std::to_string(lineNo));
        } else if (key == "frame") {
            Frame frame;
            frame.drawnScale = job.drawnScale;
            frame.part = int(job.parts.size());
            words >> frame.name >> std::ws;
            std::getline(words, frame.path);
            if (frame.name.empty() || frame.path.empty()) fail("bad frame on line " + std::to_string(lineNo));
            job.frames.push_back(std::move(frame));
        } else if (key == "part") {
            Part part;
            if (!(words >> part.texture >> part.textureName))
                fail("bad part on line " + std::to_string(lineNo));
            job.parts.push_back(std::move(part));
        } else {
            fail("unknown directive '" + key + "' on line " + std::to_string(lineNo));
        }
    }
    if (job.sheet.empty() || job.texture.empty() || job.frames.empty())
        fail("sheet, texture and frames are required");
    for (std::size_t p = 0; p <= job.parts.size(); ++p)
        if (std::none_of(job.frames.begin(), job.frames.end(),
                         [&](const Frame& f) { return f.part == int(p); }))
            fail("a part without frames");
    if (job.textureName.empty()) job.textureName = job.texture.substr(job.texture.find_last_of('/') + 1);
    job.opaque = endsWith(job.texture, ".jpg") || endsWith(job.texture, ".bmp");
    return job;
}

Uint32* pixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

// Cuts the fully transparent rows and columns off a picture's edges, less one.
void trim(Frame& frame) {
    SDL_Surface* s = frame.image.get();
    SDL_LockSurface(s);
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(*pixelAt(s, x, y), s->format, &r, &g, &b, &a);
            if (a == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    SDL_UnlockSurface(s);
    if (x1 < 0) x0 = y0 = x1 = y1 = 0; // all transparent: keep one pixel
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(s->w - 1, x1 + 1);
    y1 = std::min(s->h - 1, y1 + 1);
    if (x0 == 0 && y0 == 0 && x1 == s->w - 1 && y1 == s->h - 1) return;
    Surface cut(SDL_CreateRGBSurfaceWithFormat(0, x1 - x0 + 1, y1 - y0 + 1, 32, SDL_PIXELFORMAT_RGBA32));
    if (!cut) fail("out of memory trimming " + frame.path);
    SDL_Rect from{x0, y0, cut->w, cut->h};
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, &from, cut.get(), nullptr);
    frame.image = std::move(cut);
    frame.trimX = x0;
    frame.trimY = y0;
}

bool samePixels(const Frame& a, const Frame& b) {
    const SDL_Surface *p = a.image.get(), *q = b.image.get();
    if (p->w != q->w || p->h != q->h || a.fullW != b.fullW || a.fullH != b.fullH || a.trimX != b.trimX ||
        a.trimY != b.trimY || a.drawnScale != b.drawnScale)
        return false;
    for (int y = 0; y < p->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(p->pixels) + y * p->pitch,
                        static_cast<const Uint8*>(q->pixels) + y * q->pitch, std::size_t(p->w) * 4) != 0)
            return false;
    return true;
}

void loadFrames(Job& job) {
    for (Frame& frame : job.frames) {
        Surface loaded(IMG_Load(frame.path.c_str()));
        if (!loaded) fail("cannot load " + frame.path + ": " + IMG_GetError());
        frame.image.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!frame.image) fail("cannot convert " + frame.path);
        if (frame.image->w + 2 * kPadding > kMaxSide || frame.image->h + 2 * kPadding > kMaxSide)
            fail(frame.path + " is larger than a texture may be");
        frame.fullW = frame.image->w;
        frame.fullH = frame.image->h;
        if (!job.opaque && job.trim) trim(frame);
    }
    for (std::size_t i = 0; i < job.frames.size(); ++i) {
        Frame& f = job.frames[i];
        for (std::size_t j = 0; j < i && !f.sameAs; ++j) {
            const Frame& o = job.frames[j];
            if (!o.sameAs && samePixels(f, o)) f.sameAs = &o;
        }
    }
}

// Shelf packing at a fixed width, tallest first; returns the height used, or 0 when it overflows.
int packAt(std::vector<Frame*>& order, int width) {
    int x = kPadding, y = kPadding, shelf = 0;
    for (Frame* f : order) {
        if (x + f->image->w + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        if (x + f->image->w + kPadding > width) return 0;
        f->x = x;
        f->y = y;
        x += f->image->w + kPadding;
        shelf = std::max(shelf, f->image->h);
    }
    int height = y + shelf + kPadding;
    return height <= kMaxSide ? height : 0;
}

// Free-rectangle packing at a fixed width: each frame goes where its top edge is lowest (then
// leftmost) among the free rectangles, which are split around it. Returns the height used, or 0.
struct Box {
    int x, y, w, h;
    bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool holds(const Box& o) const {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
};

int packFreeRects(std::vector<Frame*>& order, int width) {
    // Every frame owns its picture and the gap after it; the texture's first gap is the offset.
    std::vector<Box> free{{0, 0, width - kPadding, kMaxSide - kPadding}}, next;
    int used = 0;
    for (Frame* f : order) {
        const int w = f->image->w + kPadding, h = f->image->h + kPadding;
        int best = -1;
        for (int i = 0; i < int(free.size()); ++i) {
            const Box& r = free[i];
            if (r.w < w || r.h < h) continue;
            if (best < 0 || r.y < free[best].y || (r.y == free[best].y && r.x < free[best].x)) best = i;
        }
        if (best < 0) return 0;
        const Box placed{free[best].x, free[best].y, w, h};
        f->x = placed.x + kPadding;
        f->y = placed.y + kPadding;
        used = std::max(used, placed.y + h);
        next.clear();
        for (const Box& r : free) {
            if (!r.overlaps(placed)) {
                next.push_back(r);
                continue;
            }
            if (placed.x > r.x) next.push_back({r.x, r.y, placed.x - r.x, r.h});
            if (placed.x + placed.w < r.x + r.w)
                next.push_back({placed.x + placed.w, r.y, r.x + r.w - placed.x - placed.w, r.h});
            if (placed.y > r.y) next.push_back({r.x, r.y, r.w, placed.y - r.y});
            if (placed.y + placed.h < r.y + r.h)
                next.push_back({r.x, placed.y + placed.h, r.w, r.y + r.h - placed.y - placed.h});
        }
        free.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j)
                inside = j != i && next[j].holds(next[i]) && (!next[i].holds(next[j]) || j < i);
            if (!inside) free.push_back(next[i]);
        }
    }
    const int height = used + kPadding;
    return height <= kMaxSide ? height : 0;
}

// Tries widths from the widest frame up to the limit, with shelves and with free rectangles, and
// keeps the smallest, squarest texture.
std::pair<int, int> pack(Job& job) {
    std::vector<Frame*> order;
    int widest = 0;
    bool sameSize = true;
    for (Frame& f : job.frames) {
        if (f.sameAs) continue;
        order.push_back(&f);
        widest = std::max(widest, f.image->w + 2 * kPadding);
        sameSize = sameSize && f.image->w == job.frames[0].image->w && f.image->h == job.frames[0].image->h;
    }
    std::stable_sort(order.begin(), order.end(), [](const Frame* a, const Frame* b) {
        if (a->image->h != b->image->h) return a->image->h > b->image->h;
        if (a->image->w != b->image->w) return a->image->w > b->image->w;
        return a->name < b->name;
    });
    using Packer = int (*)(std::vector<Frame*>&, int);
    long bestArea = 0;
    int bestW = 0, bestH = 0;
    Packer bestPacker = packAt;
    for (Packer packer : {Packer(packAt), Packer(packFreeRects)}) {
        if (packer == packFreeRects && sameSize) continue; // shelves are already exact there
        for (int w = widest; w <= kMaxSide; w += 4) {
            int h = packer(order, w);
            if (h == 0) continue;
            long area = long(w) * h;
            if (bestW == 0 || area < bestArea ||
                (area == bestArea && std::max(w, h) < std::max(bestW, bestH))) {
                bestArea = area;
                bestW = w;
                bestH = h;
                bestPacker = packer;
            }
        }
    }
    if (bestW == 0) fail("the frames of " + job.sheet + " do not fit in " + std::to_string(kMaxSide) + " px");
    bestPacker(order, bestW);
    for (Frame& f : job.frames)
        if (f.sameAs) {
            f.x = f.sameAs->x;
            f.y = f.sameAs->y;
        }
    return {bestW, bestH};
}
void blitWithEdges(SDL_Surface* atlas, const Frame& f) {
    SDL_Surface* src = f.image.get();
    SDL_LockSurface(src);
    for (int y = -1; y <= src->h; ++y) {
        int sy = std::clamp(y, 0, src->h - 1);
        for (int x = -1; x <= src->w; ++x) {
            int sx = std::clamp(x, 0, src->w - 1);
            *pixelAt(atlas, f.x + x, f.y + y) = *pixelAt(src, sx, sy);
        }
    }
    SDL_UnlockSurface(src);
}

std::string jsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One job per texture: the first one's frames, then each part's.
std::vector<Job> splitParts(Job job) {
    std::vector<Job> jobs(job.parts.size() + 1);
    for (std::size_t p = 0; p < jobs.size(); ++p) {
        Job& one = jobs[p];
        one.sheet = job.sheet;
        one.texture = p == 0 ? job.texture : job.parts[p - 1].texture;
        one.textureName = p == 0 ? job.textureName : job.parts[p - 1].textureName;
        one.opaque = job.opaque;
        one.trim = job.trim;
        std::copy(std::begin(job.background), std::end(job.background), one.background);
    }
    for (Frame& f : job.frames)
        jobs[std::size_t(f.part)].frames.push_back(std::move(f));
    return jobs;
}

void writeSheet(const std::vector<Job>& jobs) {
    const Job& job = jobs.front();
    std::vector<const Frame*> byName;
    for (const Job& one : jobs)
        for (const Frame& f : one.frames)
            byName.push_back(&f);
    std::sort(byName.begin(), byName.end(), [](const Frame* a, const Frame* b) { return a->name < b->name; });
    std::string tmp = job.sheet + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << "{\n  \"texture\": \"" << jsonEscape(job.textureName) << "\",\n  \"frames\": {\n";
        for (size_t i = 0; i < byName.size(); ++i) {
            const Frame& f = *byName[i];
            out << "    \"" << jsonEscape(f.name) << "\": {\"rect\": [" << f.x << ", " << f.y << ", "
                << f.image->w << ", " << f.image->h << "]";
            const bool trimmed = f.image->w != f.fullW || f.image->h != f.fullH;
            if (trimmed || f.drawnScale != 1) {
                const double k = f.drawnScale;
                out << ", \"size\": [" << f.fullW * k << ", " << f.fullH * k << "], \"placed\": ["
                    << f.trimX * k << ", " << f.trimY * k << ", " << f.image->w * k << ", " << f.image->h * k
                    << "]";
            }
            if (f.part > 0)
                out << ", \"texture\": \"" << jsonEscape(jobs[std::size_t(f.part)].textureName) << "\"";
            out << "}" << (i + 1 < byName.size() ? "," : "") << "\n";
        }
        out << "  }\n}\n";
        if (!out) fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), job.sheet.c_str()) != 0) fail("cannot write " + job.sheet);
}

void writeTexture(const Job& job, int width, int height) {
    Surface atlas(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!atlas) fail("out of memory for the texture");
    Uint32 clear =
        job.opaque ? SDL_MapRGBA(atlas->format, job.background[0], job.background[1], job.background[2], 255)
                   : SDL_MapRGBA(atlas->format, 0, 0, 0, 0);
    SDL_FillRect(atlas.get(), nullptr, clear);
    SDL_LockSurface(atlas.get());
    for (const Frame& f : job.frames)
        blitWithEdges(atlas.get(), f);
    SDL_UnlockSurface(atlas.get());

    std::string tmp = job.texture + ".tmp";
    int rc = 0;
    if (job.opaque) {
        Surface rgb(SDL_ConvertSurfaceFormat(atlas.get(), SDL_PIXELFORMAT_RGB24, 0));
        rc = !rgb                            ? -1
             : endsWith(job.texture, ".bmp") ? SDL_SaveBMP(rgb.get(), tmp.c_str())
                                             : IMG_SaveJPG(rgb.get(), tmp.c_str(), 90);
    } else {
        rc = IMG_SavePNG(atlas.get(), tmp.c_str());
    }
    if (rc != 0) fail("cannot write " + job.texture + ": " + IMG_GetError());
    if (std::rename(tmp.c_str(), job.texture.c_str()) != 0) fail("cannot write " + job.texture);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bg_pack LIST_FILE\n");
        return 2;
    }
    std::vector<Job> jobs = splitParts(readJob(argv[1]));
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    for (Job& job : jobs) {
        loadFrames(job);
        auto [width, height] = pack(job);
        writeTexture(job, width, height);
    }
    writeSheet(jobs);
    IMG_Quit();
    return 0;
}
