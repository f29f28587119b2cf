// blockgame: the game on the desktop, in a window or headless (see `blockgame --help`).

#include "desktop/driver.hpp"

int main(int argc, char** argv) {
    return desktop::runProgram({argv + 1, argv + argc});
}
