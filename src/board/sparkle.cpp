// The board sparkle, an idle decoration: every 8 s about half the occupied cells get a star that
// starts within 2 s, plays once and goes. Each cell's start timer has a name of its own, so the
// pending starts of different cells never replace one another.

#include "board/play_scene.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/layout.hpp"

#include <cstdio>

namespace {
constexpr const char* STAR_LAYOUT = "res/csb/ani_star.csb";
constexpr float STAR_START_MAX_S = 2.0f;
constexpr int STAR_SPREAD_PX = 108; // anywhere on the cell's own square
} // namespace

void PlayScene::showStar(float /*dt*/) {
    for (int row = 0; row < BoardGeometry::SIZE; ++row)
        for (int column = 0; column < BoardGeometry::SIZE; ++column) {
            UBlock* cell = state_.board()[row][column];
            if (!cell || pf::Random::intIn(0, 1) != 1) continue;
            auto [star, timeline] = pf::Layout::loadWithTimeline(STAR_LAYOUT);
            if (!star) return;
            if (timeline) timeline->runOn(*star);
            star->setVisible(false);

            char key[32];
            std::snprintf(key, sizeof key, "aafhef%d%d", row, column);
            pf::Node* shown = star.get();
            pf::TimelinePtr play = timeline;
            cell->scheduleOnce(
                [shown, play] {
                    shown->setVisible(true);
                    if (play) play->play("in", false);
                },
                pf::Random::realIn(0, STAR_START_MAX_S), key);
            if (timeline) timeline->setAnimationEndCallback("in", [shown] { shown->removeFromParent(); });

            star->setScale(static_cast<float>(pf::Random::intIn(1, 2)));
            const int x = pf::Random::intIn(0, STAR_SPREAD_PX);
            const int y = pf::Random::intIn(0, STAR_SPREAD_PX);
            star->setPosition(static_cast<float>(x), static_cast<float>(y));
            cell->addChild(star);
        }
}
