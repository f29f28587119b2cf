#include "pieces/clear_burst.hpp"

// Layout loading is not in the platform yet; until it is, a cleared cell simply vanishes.
void playClearBurst(pf::Node&, pf::Vec2, int) {}
