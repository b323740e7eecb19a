#pragma once
// One stored view of a model: colours, switches, frame rectangle and camera.

#include <cstdint>

#include "kelvector.h"

class KelViewParams {
public:
    // Colours are Windows COLORREF values: red in the low byte, then green, then blue.
    std::uint32_t backgroundColour = 0xB41E14;
    bool graded = false;
    std::uint32_t gradedTopColour = 0xB41E14;
    std::uint32_t gradedBottomColour = 0xB41E14;
    bool axisShown = false;
    std::uint32_t axisColour = 0x0000FF;
    std::uint32_t edgeColour = 0x808080;
    std::uint32_t clashColour = 0x0000FF;
    bool groundShown = false;
    std::uint32_t groundColour = 0;
    // Frame window rectangle in the MDI client's coordinates; all zero for a maximised frame.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    KelVector target;
    KelVector eye;
    KelVector up;
    double halfExtent = 0.0;
    double distance = 0.0;
    double nearPlane = 0.0;
    double farPlane = 0.0;
};
