// The screen's touch handling is the piece under the finger's (piece_drag.hpp); the screen answers
// the end of the turn (turn.cpp) and what follows a cancel or a tap.

#include "board/play_scene.hpp"

void PlayScene::initListener() {
    drag_.listen(this, {.release = [this] { endTurn(); },
                        .cancelled =
                            [this] {
                                game_.idleTime = 0;
                                // A check that fell due under the finger is still owed; nothing else
                                // follows a cancel.
                                if (turn_.takeOwedCheck()) scheduleGameOverCheck(tunables::GAME_OVER_CHECK_S);
                            },
                        .tapped = [this] { checkPreBlock(); },
                        .look = [this] { return drawTrayLook(); }});
}

void PlayScene::liftPress() {
    drag_.liftPress();
}

void PlayScene::popUpPressingBlock() {
    drag_.liftHeld();
}

void PlayScene::tryChangeColor() {
    drag_.lightLines();
}
