#pragma once
// The classic play screen. For now it holds only what the board needs to be played: its root
// layout, its touch listener, and a visit that begins a new game. The saved game, the tutorial and
// the boosters build on this.

#include "board/play_scene.hpp"

#include <memory>

class GameScene : public PlayScene {
public:
    // The single classic screen, created on first use and kept for the life of the process;
    // null when its layout cannot be built.
    static GameScene* getInstance();
    // A screen of its own with its layout loaded (tests); null when the layout is missing.
    static std::shared_ptr<GameScene> create();

    GameScene();
    // Prepares a visit: geometry constants, the weight table, the board from "top_left", then
    // restart().
    void initWithLevel(int level);
    // The home screen sets the mode before a visit; this screen plays one mode, so it keeps nothing.
    void setSpecialLevel(bool /*moveMode*/) {}

    std::string className() const override { return "GameScene"; }

    int level = 1;

    static constexpr int ROTATIONS_PER_GAME = 3;

protected:
    void reportLevelFailed() override;
    void resetBoosters() override;
};
