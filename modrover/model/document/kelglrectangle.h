#pragma once
// The rubber band of Window Zoom: where the drag started and where it is now.

class KelGLRectangle {
public:
    // Client rectangle at the start of the drag.
    int clientLeft = 0;
    int clientTop = 0;
    int clientRight = 0;
    int clientBottom = 0;
    int startX = 0;
    int startY = 0;
    int endX = 0;
    int endY = 0;
    bool active = false;
    float colour[3] = {1.0f, 1.0f, 1.0f};
};
