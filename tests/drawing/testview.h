#pragma once
// A viewport on a recording canvas: world (0, 0) at device (0, height), y up, scale pixels/unit.

#include "recordingcanvas.h"
#include "viewport.h"

#include <string>
#include <vector>

struct TTestView {
    explicit TTestView(double scale = 1.0, int width = 1000, int height = 1000, int mode = 3) {
        view.Canvas = &canvas;
        view.XScale = scale;
        view.YScale = -scale;
        view.Left = 0.0;
        view.Top = height / scale;
        view.DeviceWidth = width;
        view.DeviceHeight = height;
        view.DrawMode = static_cast<std::uint8_t>(mode);
        view.UpdateWorldWindow();
    }

    // The recorded calls with the given operation.
    std::vector<TCanvasCall> Calls(const std::string& op) const {
        std::vector<TCanvasCall> found;
        for (const TCanvasCall& call : canvas.calls)
            if (call.op == op)
                found.push_back(call);
        return found;
    }

    TRecordingCanvas canvas;
    TViewPort view;
};
