#pragma once
// The points of a turn and the combo rule.
//
// A turn without lines scores the cells of the placed piece and ends the combo. A clearing turn of
// L lines scores the cells plus 5 * L * (L + 1) (10, 30, 60, 100, ...). `combo` counts the clearing
// turns in a row before this one; it is shown, and so held, at most 5. The score never passes
// kMaxScore, on clearing turns or otherwise.

#include <algorithm>
#include <cstdint>

namespace rules {

inline constexpr int kMaxScore = 99999999;
inline constexpr int kMaxComboShown = 5;

constexpr int linePoints(int lines) {
    return lines < 1 ? 0 : 5 * lines * (lines + 1);
}

// The panel a turn shows.
enum class TurnPanel {
    None,   // no line
    Score,  // one line, no combo
    Praise, // two or more lines, no combo
    Combo,  // a line or more on a combo
};

struct TurnScore {
    int score = 0;      // the score after the turn
    int combo = 0;      // the combo after the turn
    int points = 0;     // points the turn added (before the cap)
    int comboShown = 0; // the combo on the panel (clearing turns)
    TurnPanel panel = TurnPanel::None;
    bool shake = false; // two or more lines shake the screen
};

constexpr int addCapped(int score, int points) {
    const std::int64_t sum = std::int64_t{score} + points;
    return static_cast<int>(std::min<std::int64_t>(sum, kMaxScore));
}

constexpr TurnScore scoreTurn(int score, int combo, int pieceCells, int lines) {
    TurnScore t;
    if (lines < 1) {
        t.points = pieceCells;
        t.score = addCapped(score, pieceCells);
        t.combo = 0;
        return t;
    }
    if (combo > kMaxComboShown) combo = kMaxComboShown;
    t.comboShown = combo;
    t.points = pieceCells + linePoints(lines);
    t.score = addCapped(score, t.points);
    t.combo = combo + 1;
    t.panel = combo >= 1 ? TurnPanel::Combo : lines == 1 ? TurnPanel::Score : TurnPanel::Praise;
    t.shake = lines >= 2;
    return t;
}

// Index into the praise pictures (good, great, excellent, unbelievable, amazing) for L >= 2 lines.
constexpr int praiseIndex(int lines) {
    return std::clamp(lines, 2, 6) - 2;
}

} // namespace rules
