#pragma once
#include "Vexo/base/color.h"

#include <string>

// One label of a chart axis: a price down the price axis or a time across
// the session. Position runs 0..1 (top to bottom for prices, left to right
// for times); a box colour with alpha 0 draws no box.
struct AxisLabel {
    std::string text;
    float position = 0.0f;
    Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color boxColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool gridLine = false;
};
