#pragma once
// What a view picks under a pixel: the ray from the near plane through the pixel (PickRay), cast
// into the document's bodies with the tolerance half extent / 40, hits up to the far distance.

#include "kelcamera.h"

class KelModelPicker;
struct KelPickResult;

struct KelRay {
    KelVector start;
    KelVector direction;
};

// start = eye + PixelToWorld(near, x, y), towards eye + PixelToWorld(far, x, y), unit direction.
KelRay PickRay(const KelCamera& camera, const KelRect& rect, int x, int y);
// The tolerance of a view's pick in world units.
double KelPickTolerance(const KelCamera& camera);
bool KelPickAtPixel(const KelModelPicker& picker, const KelCamera& camera, const KelRect& rect,
                    int x, int y, int pickType, KelPickResult& result);
