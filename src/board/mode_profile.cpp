#include "board/mode_profile.hpp"

const ModeProfile& ModeProfile::classic() {
    static const ModeProfile p{"coin",
                               "recordCoin",
                               "isNewGame",
                               "isFinishGuide",
                               "gameLevel11",
                               "curLevel11",
                               "reLifeCount",
                               "isShowNewBest",
                               "qrnblockgame.json",
                               "res/csb/MainScene.csb",
                               "res/csb/ani_new_best.csb",
                               "res/csb/ani_new_best_s.csb",
                               "res/csb/Gameover.csb",
                               "res/sound/bgm1.mp3"};
    return p;
}

const ModeProfile& ModeProfile::moveMode() {
    static const ModeProfile p{"coinNew",
                               "recordCoinNew",
                               "isNewGameNew",
                               "isFinishGuide1New",
                               "gameLevel11New",
                               "curLevel11New",
                               "reLifeCountNew",
                               "isShowNewBestNew",
                               "specialqrnblockgame.json",
                               "res/csb/MainScene_subsys.csb",
                               "res/csb/ani_new_best_subsys.csb",
                               "res/csb/ani_new_best_s_subsys.csb",
                               "res/csb/Gameover_subsys.csb",
                               "res/sound/bgm2.mp3"};
    return p;
}
