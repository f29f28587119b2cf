/*
 * Builds one constant profile per play mode on its first request and returns the same object from
 * then on, so a caller may keep the reference for the rest of the run.
 */
#include "board/mode_profile.hpp"

const ModeProfile& ModeProfile::classic() {
    static const ModeProfile p = [] {
        ModeProfile m{};
        m.keys = keys::kClassic;
        m.savedGameFile = "qrnblockgame.json";
        m.rootLayout = "res/csb/MainScene.csb";
        m.newBestLayout = "res/csb/ani_new_best.csb";
        m.newBestBadgeLayout = "res/csb/ani_new_best_s.csb";
        m.gameOverLayout = "res/csb/Gameover.csb";
        m.music = "res/sound/bgm1.mp3";
        m.reportsGames = true;
        return m;
    }();
    return p;
}

const ModeProfile& ModeProfile::moveMode() {
    static const ModeProfile p = [] {
        // reportsGames keeps its default of false here: loadCounters() still stores the new game
        // number, but sends nothing to telemetry.
        ModeProfile m{};
        m.keys = keys::kMoveMode;
        m.savedGameFile = "specialqrnblockgame.json";
        m.rootLayout = "res/csb/MainScene_subsys.csb";
        m.newBestLayout = "res/csb/ani_new_best_subsys.csb";
        m.newBestBadgeLayout = "res/csb/ani_new_best_s_subsys.csb";
        m.gameOverLayout = "res/csb/Gameover_subsys.csb";
        m.music = "res/sound/bgm2.mp3";
        return m;
    }();
    return p;
}
