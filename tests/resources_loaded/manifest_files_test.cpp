// Every file the game opens by name is in the built res/, under its exact name (case included), and
// is not empty; each sheet's own texture loads with it.

#include "loaded_fixture.hpp"
#include "resources_layouts/layout_manifest.hpp"

namespace {

// The manifest's files other than the layouts (those come from the layout table).
const char* const FILES[] = {
    "res/csb/cube.plist",
    "res/csb/item.plist",
    "res/csb/main.plist",
    "res/csb/popup.plist",
    "res/image/aniad_zarovel.plist",
    "res/image/aniad_zarovel.jpg",
    "res/image/aniad_zarovel_subsys.plist",
    "res/image/aniad_zarovel_subsys.jpg",
    "res/csb/BG9/9pat_mask.png",
    "res/csb/BG9/9pat_pan_bg.png",
    "res/csb/BG9/9pat_pan_bgd.png",
    "res/csb/BG9/9pat_pan_bot.png",
    "res/csb/BG9/9pat_pan_top.png",
    "res/csb/BG9/bg_homeplant.png",
    "res/csb/BG9/bg_light.png",
    "res/csb/BG9/BG.png",
    "res/csb/BG9/col_pan.png",
    "res/csb/BG9/loading_bg.png",
    "res/csb/BG9/logo.png",
    "res/csb/BG9/pan_9.png",
    "res/csb/BG9/warning.png",
    "res/sound/bgm1.mp3",
    "res/sound/bgm2.mp3",
    "res/sound/btn_pause.mp3",
    "res/sound/restart.mp3",
    "res/sound/blockchoose.mp3",
    "res/sound/Block_Misplacing_Sound.mp3",
    "res/sound/streak_1.mp3",
    "res/sound/highscore.mp3",
    "res/sound/time_count.mp3",
    "res/sound/lose.mp3",
    "res/sound/new_record.mp3",
    "res/sound/scrollCore.mp3",
    "res/guide/guide0.json",
    "res/guide/guide1.json",
    "res/guide/guide2.json",
    "res/guide/specialGuide.json",
    "res/guide/specialGuide1.json",
};

class ManifestFiles : public loaded::Resources {};

TEST_F(ManifestFiles, EveryFileTheGameOpensIsBuiltUnderItsExactName) {
    std::vector<std::string> names(std::begin(FILES), std::end(FILES));
    for (const auto& spec : layout_manifest::specs())
        names.push_back("res/csb/" + spec.file);
    for (const std::string& name : names) {
        // Straight under the resource root: a search path must not stand in for the real place.
        const std::string full = pf::Files::instance().resourceRoot() + name;
        EXPECT_EQ(pf::Files::instance().fullPath(name), full) << name;
        auto bytes = pf::Files::instance().read(name);
        EXPECT_TRUE(bytes && !bytes->empty()) << name;
    }
    // The sheets name their textures inside; loading one loads its texture.
    loadSheets();
}

} // namespace
