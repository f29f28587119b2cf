#pragma once
// A real play screen for the benchmarks: built from the resource build, entered as a visit does,
// with a scratch writable directory and the null renderer.

#include "board/design_size.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

template <class PlayScreen> class BenchPlayScreen {
public:
    explicit BenchPlayScreen(bool moveMode = false) {
        pf::Log::setEcho(false);
        std::string dir = (std::filesystem::temp_directory_path() / "blockgame-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) throw std::runtime_error("no scratch directory");
        dataDir_ = dir;
        auto& director = pf::Director::instance();
        director.reset();
        useDesignView(director);
        director.setRenderer(std::make_shared<pf::NullRenderer>());
        pf::Random::seed(7);
        pf::KeyValueStore::resetInstance();
        pf::Files::instance().setWritableDir(dataDir_);
        pf::Files::instance().setResourceRoot(
            std::filesystem::path(BLOCKGAME_BUILD_RES_DIR).parent_path().string());
        for (const char* sheet : {"res/csb/cube.plist", "res/csb/main.plist", "res/csb/item.plist"})
            pf::SpriteFrameCache::instance().addSheet(sheet);
        screen_ = PlayScreen::create();
        if (!screen_)
            throw std::runtime_error(
                "the play screen's layout did not build; build with BLOCKGAME_ASSETS=ON");
        director.runWithScene(screen_);
        director.applyPendingScene();
        screen_->setSpecialLevel(moveMode);
        screen_->initWithLevel(1);
    }
    ~BenchPlayScreen() {
        screen_.reset();
        pf::Director::instance().reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    BenchPlayScreen(const BenchPlayScreen&) = delete;
    BenchPlayScreen& operator=(const BenchPlayScreen&) = delete;

    PlayScreen& operator*() { return *screen_; }
    PlayScreen* operator->() { return screen_.get(); }

private:
    std::string dataDir_;
    std::shared_ptr<PlayScreen> screen_;
};
