// Textures whose pixels are dropped and decoded again, on the SDL back end offscreen: a dropped
// picture keeps its size and every reference to it and comes back when drawn; the screens hold
// only their own big pictures.

#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/scene/color_rect.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "shell/loading_scene.hpp"
#include "shell/screen_textures.hpp"
#include "support/harness.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr const char* FIXTURES = BLOCKGAME_SOURCE_DIR "/tests/fixtures/desktop/";
constexpr pf::Size FRAME{64, 64};

class TextureRelease : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer_ = pf::SdlRenderer::createOffscreen(FRAME, error);
        ASSERT_TRUE(renderer_) << error;
        harness_.director().setRenderer(renderer_);
        harness_.director().setFrameSize(FRAME);
        harness_.director().setDesignResolution(FRAME, pf::ResolutionPolicy::FixedWidth);
        pf::Files::instance().addSearchPath(FIXTURES);
    }
    void TearDown() override {
        pf::Context::instance().reset(); // the textures go before their renderer
        renderer_.reset();
    }

    // The colour at the frame's pixel (x, y), rows from the top, after drawing `sprite` over it.
    SDL_Color drawn(pf::Node& sprite, int x, int y, pf::Color4B clear = {0, 0, 0, 255}) {
        renderer_->beginFrame(clear);
        sprite.visit(*renderer_, pf::Affine::identity(), 255, pf::Color3B::white());
        renderer_->endFrame();
        Uint8 p[4] = {};
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer_->sdl(), &one, SDL_PIXELFORMAT_RGBA32, p, 4); // bytes R, G, B, A
        return {p[0], p[1], p[2], p[3]};
    }

    // The colour at the frame's pixel (x, y) after drawing all of `texture` over the whole frame.
    SDL_Color drawnTexture(const pf::Texture& texture, int x, int y) {
        pf::Quad quad;
        quad.texture = &texture;
        quad.source = {0, 0, float(texture.width), float(texture.height)};
        quad.corners[0] = {0, 0};
        quad.corners[1] = {FRAME.width, 0};
        quad.corners[2] = {FRAME.width, FRAME.height};
        quad.corners[3] = {0, FRAME.height};
        renderer_->beginFrame({0, 0, 0, 255});
        renderer_->drawQuad(quad);
        renderer_->endFrame();
        Uint8 p[4] = {};
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer_->sdl(), &one, SDL_PIXELFORMAT_RGBA32, p, 4);
        return {p[0], p[1], p[2], p[3]};
    }

    // The frame's pixels that are not black.
    int litPixels() {
        std::vector<Uint8> p(std::size_t(FRAME.width * FRAME.height) * 4);
        SDL_RenderReadPixels(renderer_->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, p.data(),
                             int(FRAME.width) * 4);
        int lit = 0;
        for (std::size_t i = 0; i < p.size(); i += 4)
            lit += p[i] + p[i + 1] + p[i + 2] > 0;
        return lit;
    }

    testing_support::Harness harness_;
    std::shared_ptr<pf::SdlRenderer> renderer_;
};

// A lost drawing device (a browser's WebGL context, a phone's GL context) made again: every kind of
// live texture comes back in place, the same object its holders have, with its own pixels; one
// whose pixels were dropped stays dropped until it is drawn.
TEST_F(TextureRelease, AResetDeviceBringsBackEveryLiveTextureInPlace) {
    auto& cache = pf::TextureCache::instance();
    const pf::TexturePtr picture = cache.get("tile.png");
    ASSERT_TRUE(picture);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 0, 255, 0, 255));
    const pf::TexturePtr made = renderer_->createTexture(pixels, "made");
    SDL_FreeSurface(pixels);
    pf::TextStyle style;
    style.size = 40;
    const pf::TexturePtr text = renderer_->renderText("MM", style);
    ASSERT_TRUE(made && text);
    int textWide = 0, textTall = 0;
    SDL_QueryTexture(static_cast<pf::SdlTexture&>(*text).sdl(), nullptr, nullptr, &textWide, &textTall);
    const pf::TexturePtr dropped = renderer_->loadTexture(std::string(FIXTURES) + "tile.png");
    ASSERT_TRUE(dropped && renderer_->releasePixels(*dropped));

    ASSERT_TRUE(renderer_->resetDevice());
    EXPECT_TRUE(picture->resident());
    EXPECT_TRUE(made->resident());
    EXPECT_TRUE(text->resident());
    EXPECT_FALSE(dropped->resident());
    EXPECT_EQ(picture, cache.get("tile.png"));
    EXPECT_EQ(picture->width, 32);

    const SDL_Color red = drawnTexture(*picture, 8, 8); // the tile's top-left quarter
    EXPECT_TRUE(red.r > 180 && red.g < 80 && red.b < 80) << int(red.r) << " " << int(red.g);
    const SDL_Color green = drawnTexture(*made, 30, 30);
    EXPECT_TRUE(green.r == 0 && green.g == 255 && green.b == 0) << int(green.r) << " " << int(green.g);
    int wide = 0, tall = 0;
    SDL_QueryTexture(static_cast<pf::SdlTexture&>(*text).sdl(), nullptr, nullptr, &wide, &tall);
    EXPECT_EQ(wide, textWide);
    EXPECT_EQ(tall, textTall);
    drawnTexture(*text, 0, 0);
    EXPECT_GT(litPixels(), 200) << "the white text's ink";
    const SDL_Color back = drawnTexture(*dropped, 8, 8); // decoded again when drawn
    EXPECT_TRUE(back.r > 180 && back.g < 80) << int(back.r) << " " << int(back.g);
}

TEST_F(TextureRelease, ADroppedPictureKeepsItsSizeAndIsDrawnAgain) {
    auto& cache = pf::TextureCache::instance();
    auto sprite = pf::Sprite::createWithTexture("tile.png");
    ASSERT_TRUE(sprite);
    sprite->setAnchorPoint({0, 0});
    sprite->setContentSize(FRAME);
    ASSERT_TRUE(cache.resident("tile.png"));

    cache.release("tile.png");
    EXPECT_FALSE(cache.resident("tile.png"));
    EXPECT_EQ(cache.get("tile.png")->width, 32); // the same texture, its size kept
    // The top-left quarter of the tile is red.
    const SDL_Color c = drawn(*sprite, 8, 8);
    EXPECT_TRUE(c.r > 180 && c.g < 80 && c.b < 80) << int(c.r) << " " << int(c.g) << " " << int(c.b);
    EXPECT_TRUE(cache.resident("tile.png"));

    cache.release("tile.png");
    EXPECT_TRUE(cache.restore("tile.png"));
    EXPECT_TRUE(cache.resident("tile.png"));
    EXPECT_FALSE(cache.restore("never-loaded.png"));
}

// A layout's pictures are decoded side by side: each still lands on its own node at its own size,
// and one that is no picture leaves its node without one, as when they load one by one.
TEST_F(TextureRelease, ALayoutsPicturesDecodedTogetherLandEachOnItsNode) {
    auto root = pf::Layout::loadFromString(R"({"root": {"type": "Node", "children": [
        {"type": "Sprite", "name": "big", "texture": "screenshot_scene.png"},
        {"type": "Sprite", "name": "bad", "texture": "screenshot_scene.json"},
        {"type": "Sprite", "name": "tile", "texture": "tile.png", "anchor": [0, 0], "size": [64, 64]}]}})",
                                           "pictures.csb");
    ASSERT_TRUE(root);
    auto& cache = pf::TextureCache::instance();
    ASSERT_TRUE(cache.contains("screenshot_scene.png") && cache.contains("tile.png"));
    EXPECT_EQ(cache.get("screenshot_scene.png")->width, 800);
    EXPECT_EQ(cache.get("screenshot_scene.png")->height, 1000);
    EXPECT_EQ(cache.get("tile.png")->width, 32);
    EXPECT_FALSE(cache.contains("screenshot_scene.json"));
    auto* tile = dynamic_cast<pf::Sprite*>(root->getChildByName("tile"));
    ASSERT_TRUE(tile);
    const SDL_Color c = drawn(*tile, 8, 8); // the tile's red quarter: its own pixels
    EXPECT_TRUE(c.r > 180 && c.g < 80) << int(c.r) << " " << int(c.g);
}

// Offscreen, a frame under an opaque fill of all of it is not cleared first; any other frame is,
// so nothing of the frame before shows through.
TEST_F(TextureRelease, AFrameIsClearedUnlessAFillCoversAllOfIt) {
    auto whole = pf::ColorRect::create({0, 0, 255}, 255, FRAME);
    EXPECT_EQ(drawn(*whole, 60, 60, {255, 0, 0, 255}).b, 255);
    auto half = pf::ColorRect::create({0, 0, 255}, 255, {32, 64});
    const SDL_Color right = drawn(*half, 60, 60, {255, 0, 0, 255});
    EXPECT_TRUE(right.r == 255 && right.b == 0) << int(right.r) << " " << int(right.b);
    EXPECT_EQ(drawn(*half, 4, 4, {255, 0, 0, 255}).b, 255);
}

TEST_F(TextureRelease, AReservedSheetHasItsFramesBeforeItsPixels) {
    auto& cache = pf::TextureCache::instance();
    const char* sheet = "{\"texture\": \"tile.png\", \"frames\": {\"q\": {\"rect\": [16, 0, 16, 16]}}}";
    ASSERT_TRUE(cache.reserve("tile.png"));
    EXPECT_FALSE(cache.resident("tile.png"));
    ASSERT_TRUE(pf::SpriteFrameCache::instance().addSheetFromString(sheet, "sheet.plist", "tile.png"));
    const pf::SpriteFramePtr frame = pf::SpriteFrameCache::instance().get("q");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rect.size.width, 16);
    EXPECT_FALSE(cache.resident("tile.png"));
    // A picture made in memory has no file to decode again: it is never dropped.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    pf::TexturePtr made = renderer_->createTexture(pixels, "made");
    SDL_FreeSurface(pixels);
    EXPECT_FALSE(renderer_->releasePixels(*made));
    EXPECT_TRUE(made->resident());
}

TEST_F(TextureRelease, EachScreenHoldsItsOwnBigPictures) {
    using screen_textures::Screen;
    auto& cache = pf::TextureCache::instance();
    // What the loading screen loads, by the loading screen itself.
    const std::shared_ptr<LoadingScene> loading = LoadingScene::create();
    ASSERT_NE(loading, nullptr);
    loading->preloadRest(); // what its steps load while the bar fills
    struct Case {
        Screen screen;
        const char* holds;
        const char* drops;
    };
    const Case cases[] = {
        {Screen::loading, "res/csb/BG9/loading_bg.png", "res/image/aniad_zarovel.jpg"},
        {Screen::home, "res/image/aniad_zarovel_subsys.jpg", "res/csb/popup.png"},
        {Screen::home, "res/csb/BG9/BG.png", "res/csb/BG9/loading_bg.png"},
        {Screen::play, "res/csb/popup.png", "res/image/aniad_zarovel.jpg"},
        {Screen::play, "res/csb/main.png", "res/csb/BG9/bg_homeplant.png"},
        {Screen::home, "res/csb/main_home.png", "res/csb/main.png"}, // the main sheet's home part
        {Screen::home, "res/csb/BG9/logo.png", "res/csb/item.png"},
        {Screen::play, "res/csb/cube.png", "res/csb/pan_mid.png"}, // a panel waits for its popup
    };
    for (const Case& c : cases) {
        screen_textures::use(c.screen);
        EXPECT_TRUE(cache.resident(c.holds)) << c.holds;
        EXPECT_FALSE(cache.resident(c.drops)) << c.drops;
    }
    // The home loops' frames stay registered while their texture is dropped.
    EXPECT_TRUE(pf::SpriteFrameCache::instance().contains("aniad_classic_001.png"));
}

} // namespace
