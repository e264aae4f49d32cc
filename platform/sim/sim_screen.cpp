/*
 * Sets up the starting monitor, whose second rectangle ends 40 pixels higher.
 */
#include "sim_screen.h"

namespace sim {

SimScreen::SimScreen()
    : monitors_{{desktop::Rect{0, 0, 1920, 1080}, desktop::Rect{0, 0, 1920, 1040}, true}} {}

}  // namespace sim
