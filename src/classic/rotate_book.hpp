#pragma once
// The rotate booster's bookkeeping, as plain data: each tray slot's shape when rotate mode was
// prepared and its shape now. A slot is turned while the two differ, so a piece turned all the way
// round is unturned again. The stock bounds how many pieces may be turned at once; a piece already
// turned turns again at no further cost.

#include <array>

namespace classic {

class RotateBook {
public:
    static constexpr int SLOTS = 3;
    static constexpr int NO_PIECE = -1;

    // The tray's shapes now (NO_PIECE for an empty slot): nothing is turned.
    void record(const std::array<int, SLOTS>& shapes) { atSwitchOn_ = now_ = shapes; }
    // Every slot back to its recorded shape.
    void undo() { now_ = atSwitchOn_; }
    void turn(int slot, int shape) { now_[slot] = shape; }

    int now(int slot) const { return now_[slot]; }
    int recorded(int slot) const { return atSwitchOn_[slot]; }
    bool turned(int slot) const { return now_[slot] != atSwitchOn_[slot]; }
    int turnedCount() const {
        int n = 0;
        for (int s = 0; s < SLOTS; ++s)
            n += turned(s);
        return n;
    }
    // With `stock` rotations left: a turned piece always, an unturned one while the stock covers it.
    bool mayTurn(int slot, int stock) const { return turned(slot) || turnedCount() < stock; }

private:
    std::array<int, SLOTS> atSwitchOn_{NO_PIECE, NO_PIECE, NO_PIECE};
    std::array<int, SLOTS> now_{NO_PIECE, NO_PIECE, NO_PIECE};
};

} // namespace classic
