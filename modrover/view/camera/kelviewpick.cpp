/*
 * Casts the ray through a pixel into the model's bodies, from the near plane as far as farPlane,
 * with a tolerance that shrinks with the visible half extent.
 */
#include "kelviewpick.h"

#include "modelpick.h"

KelRay PickRay(const KelCamera& camera, const KelRect& rect, int x, int y) {
    KelRay ray;
    camera.PixelRay(x, y, rect, ray.start, ray.direction);
    return ray;
}

double KelPickTolerance(const KelCamera& camera) {
    // At the default half extent of 10000 this gives 250 world units.
    return camera.halfExtent / 40.0;
}

bool KelPickAtPixel(const KelModelPicker& picker, const KelCamera& camera, const KelRect& rect,
                    int x, int y, int pickType, KelPickResult& result) {
    const KelRay ray = PickRay(camera, rect, x, y);
    return picker.Pick(ray.start, ray.direction, pickType, KelPickTolerance(camera),
                       camera.farPlane, result);
}
