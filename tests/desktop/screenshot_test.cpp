// The SDL back end's offscreen picture of a fixed scene, against a reference PNG drawn by this
// code and checked by eye. Set BLOCKGAME_UPDATE_REFERENCE=1 to write a new reference (then look
// at it before committing it).

#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/scene/color_rect.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "support/harness.hpp"

#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr const char* FIXTURES = BLOCKGAME_SOURCE_DIR "/tests/fixtures/desktop/";
constexpr const char* REFERENCE = BLOCKGAME_SOURCE_DIR "/tests/fixtures/desktop/screenshot_scene.png";
constexpr pf::Size FRAME{800, 1000};
// Texels this far into a picture, drawn this big and turned, overflowed SDL's software rasterizer.
constexpr int ATLAS_PX = 2048;
constexpr int CHANNEL_TOLERANCE = 24;
constexpr double MAX_OFF_SHARE = 0.002; // pixels beyond the tolerance (font hinting, edge rounding)

struct Rgb {
    int r, g, b;
};
constexpr Rgb RED{220, 40, 40}, GREEN{40, 170, 60}, BLUE{40, 80, 220}, YELLOW{240, 200, 40};
constexpr Rgb CYAN{20, 200, 210}, MAGENTA{210, 40, 200}, ORANGE{250, 140, 20}, PURPLE{100, 40, 160};

// A big picture whose bottom-right quarter (the part the scene shows) has four coloured quarters.
SDL_Surface* paintAtlas() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, ATLAS_PX, ATLAS_PX, 32, SDL_PIXELFORMAT_RGBA32);
    const int half = ATLAS_PX / 2, quarter = ATLAS_PX / 4;
    for (int y = 0; y < ATLAS_PX; ++y)
        for (int x = 0; x < ATLAS_PX; ++x) {
            Rgb c{0, 0, 0};
            if (x >= half && y >= half) {
                const bool right = x >= half + quarter, bottom = y >= half + quarter;
                c = bottom ? (right ? PURPLE : ORANGE) : (right ? MAGENTA : CYAN);
            }
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = Uint8(c.r), p[1] = Uint8(c.g), p[2] = Uint8(c.b), p[3] = 255;
        }
    return s;
}

SDL_Surface* loadRgba(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}

Rgb pixelAt(const SDL_Surface* s, pf::Vec2 world) {
    const int x = int(world.x), y = int(FRAME.height - world.y); // the image's rows run downward
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class OffscreenShot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer_ = pf::SdlRenderer::createOffscreen(FRAME, error);
        ASSERT_TRUE(renderer_) << error;
        auto& director = harness_.director();
        director.setRenderer(renderer_);
        director.setFrameSize(FRAME);
        director.setDesignResolution(FRAME, pf::ResolutionPolicy::FixedWidth);
        pf::Files::instance().addSearchPath(FIXTURES);

        SDL_Surface* atlas = paintAtlas();
        auto frame = std::make_shared<pf::SpriteFrame>();
        frame->name = "big_corner";
        frame->texture = renderer_->createTexture(atlas, "atlas");
        SDL_FreeSurface(atlas);
        frame->rect = {float(ATLAS_PX / 2), float(ATLAS_PX / 2), float(ATLAS_PX / 2), float(ATLAS_PX / 2)};
        frame->originalSize = {frame->rect.size.width, frame->rect.size.height};
        pf::SpriteFrameCache::instance().add(frame);

        auto scene = pf::Scene::create();
        auto root = pf::Layout::load("screenshot_scene.json");
        ASSERT_TRUE(root);
        scene->addChild(root);
        harness_.run(scene);
        harness_.frame();
        director.draw(*renderer_);
        shotPath_ = harness_.dataDir() + "/shot.png";
        ASSERT_TRUE(renderer_->saveScreenshot(shotPath_, error)) << error;
        shot_ = loadRgba(shotPath_);
        ASSERT_NE(shot_, nullptr);
    }
    void TearDown() override {
        if (shot_) SDL_FreeSurface(shot_);
        pf::Context::instance().reset(); // the textures go before their renderer
        renderer_.reset();
    }

    testing_support::Harness harness_;
    std::shared_ptr<pf::SdlRenderer> renderer_;
    std::string shotPath_;
    SDL_Surface* shot_ = nullptr;
};

TEST_F(OffscreenShot, PicturesKeepTheirOrientationColourAndPlace) {
    struct Probe {
        const char* what;
        pf::Vec2 at;
        Rgb expected;
    };
    const Rgb backdrop{230, 234, 240};
    const Rgb fadedRed{(220 + 230) / 2, (40 * 128 / 255 + 234) / 2,
                       (40 * 128 / 255 + 240) / 2}; // tinted, half over
    const Probe probes[] = {
        {"upright top-left", {56, 894}, RED},
        {"upright top-right", {104, 894}, GREEN},
        {"upright bottom-left", {56, 846}, BLUE},
        {"upright bottom-right", {104, 846}, YELLOW},
        {"mirrored top-left", {176, 894}, GREEN},
        {"mirrored bottom-right", {224, 846}, BLUE},
        {"turned top-left", {296, 894}, BLUE},
        {"turned top-right", {344, 894}, RED},
        {"faded top-left", {416, 894}, fadedRed},
        {"beside the tiles", {20, 930}, backdrop},
        // turned a quarter clockwise
        {"big corner top-left", {210, 590}, ORANGE},
        {"big corner top-right", {590, 590}, CYAN},
        {"big corner bottom-left", {210, 210}, PURPLE},
        {"big corner bottom-right", {590, 210}, MAGENTA},
        {"big corner near its bottom-right edge", {775, 25}, MAGENTA},
    };
    for (const Probe& p : probes) {
        const Rgb got = pixelAt(shot_, p.at);
        EXPECT_TRUE(near(got, p.expected))
            << p.what << ": " << text(got) << " instead of " << text(p.expected);
    }
    // One picture, one surface: no backdrop shows through it along either middle line.
    for (float t = 30; t <= 770; t += 1) {
        EXPECT_FALSE(near(pixelAt(shot_, {400, t}), backdrop, 4)) << "gap at y " << t;
        EXPECT_FALSE(near(pixelAt(shot_, {t, 400}), backdrop, 4)) << "gap at x " << t;
    }
}

TEST_F(OffscreenShot, MatchesTheReferencePicture) {
    if (std::getenv("BLOCKGAME_UPDATE_REFERENCE")) {
        std::string error;
        ASSERT_TRUE(renderer_->saveScreenshot(REFERENCE, error)) << error;
        GTEST_SKIP() << "wrote " << REFERENCE;
    }
    SDL_Surface* reference = loadRgba(REFERENCE);
    ASSERT_NE(reference, nullptr) << REFERENCE << ": " << IMG_GetError();
    ASSERT_EQ(reference->w, shot_->w);
    ASSERT_EQ(reference->h, shot_->h);
    long off = 0;
    int worst = 0;
    for (int y = 0; y < shot_->h; ++y) {
        const auto* a = static_cast<const Uint8*>(shot_->pixels) + y * shot_->pitch;
        const auto* b = static_cast<const Uint8*>(reference->pixels) + y * reference->pitch;
        for (int x = 0; x < shot_->w; ++x) {
            int diff = 0;
            for (int ch = 0; ch < 3; ++ch) // alpha is not compared
                diff = std::max(diff, std::abs(int(a[x * 4 + ch]) - int(b[x * 4 + ch])));
            worst = std::max(worst, diff);
            off += diff > CHANNEL_TOLERANCE;
        }
    }
    SDL_FreeSurface(reference);
    const bool same = double(off) / (shot_->w * shot_->h) <= MAX_OFF_SHARE;
    std::string kept;
    if (!same) { // the harness removes its folder; keep this run's picture for a look
        kept = ::testing::TempDir() + "screenshot_scene.actual.png";
        std::filesystem::copy_file(shotPath_, kept, std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(same) << off << " pixels differ by more than " << CHANNEL_TOLERANCE << " (worst " << worst
                      << "); this run's picture is " << kept;
}

// A wrapped text's lines sit where its alignment puts them, not all flush left: the rating
// invitation's two lines are centred under its centred title.
TEST_F(OffscreenShot, TheLinesOfAWrappedTextFollowItsAlignment) {
    // The ink's extent across a band of rows of the frame.
    auto ink = [](const SDL_Surface* shot, float fromY, float toY) {
        std::pair<int, int> span{int(FRAME.width), -1};
        for (float y = fromY; y < toY; ++y)
            for (int x = 0; x < int(FRAME.width); ++x)
                if (pixelAt(shot, {float(x), y}).r < 128)
                    span = {std::min(span.first, x), std::max(span.second, x)};
        return span;
    };
    for (const pf::TextAlign align : {pf::TextAlign::Center, pf::TextAlign::Left, pf::TextAlign::Right}) {
        auto scene = pf::Scene::create();
        scene->addChild(pf::ColorRect::create(pf::Color3B::white(), 255, FRAME));
        auto label = pf::Label::create("MMMMMMMMMMMMMMMM MM", "", 40); // wraps after the long word
        label->setTextColor(pf::Color3B::black());
        label->setAlignment(align);
        label->setDimensions({600, 200});
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition({400, 500});
        scene->addChild(label);
        ASSERT_NE(label->shownText().find('\n'), std::string::npos) << "the text wraps";
        harness_.run(scene);
        harness_.frame();
        harness_.director().draw(*renderer_);
        std::string error;
        ASSERT_TRUE(renderer_->saveScreenshot(shotPath_, error)) << error;
        SDL_Surface* shot = loadRgba(shotPath_);
        ASSERT_NE(shot, nullptr);
        const auto [longLeft, longRight] = ink(shot, 505, 560);   // the first line, above the middle
        const auto [shortLeft, shortRight] = ink(shot, 440, 495); // the second, below it
        SDL_FreeSurface(shot);
        ASSERT_GT(longRight, longLeft);
        ASSERT_GT(shortRight, shortLeft);
        ASSERT_LT(shortRight - shortLeft, (longRight - longLeft) / 2) << "the second line is the short one";
        const int tolerance = 6;
        if (align == pf::TextAlign::Center) {
            EXPECT_NEAR(shortLeft + shortRight, longLeft + longRight, 2 * tolerance) << "centred";
        } else if (align == pf::TextAlign::Left) {
            EXPECT_NEAR(shortLeft, longLeft, tolerance) << "flush left";
        } else {
            EXPECT_NEAR(shortRight, longRight, tolerance) << "flush right";
        }
    }
}

} // namespace
