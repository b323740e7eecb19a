#pragma once
// The camera of a view: eye, target, up, the visible half extent, clipping distances and the
// projection, with every view command's arithmetic. Free of any window or OpenGL call: the view
// loads the projection from Bounds() and the viewing transform from eye, target and up.

#include <optional>

#include "kelvector.h"

class KelViewParams;

// A client rectangle in pixels (right and bottom exclusive, as a window's client area).
struct KelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

struct KelPixel {
    int x = 0;
    int y = 0;
    friend bool operator==(const KelPixel&, const KelPixel&) = default;
};

// The window of the projection at the near distance.
struct KelProjectionBounds {
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
};

class KelCamera {
public:
    KelVector target;
    KelVector eye;
    KelVector right{1.0, 0.0, 0.0};
    KelVector up{0.0, 1.0, 0.0};
    double halfExtent = 10000.0;
    double distance = 10000.0;
    double nearPlane = 1.0;
    double farPlane = 10000.0;
    double aspect = 1.0;
    bool perspective = false;

    // From the target towards the eye, and the reverse.
    KelVector Back() const { return KelVector::Cross(right, up); }
    KelVector Forward() const { return KelVector::Cross(up, right); }

    void SetAspect(int width, int height);
    KelProjectionBounds Bounds() const;

    // World offset from the eye of what pixel (x, y) shows at depth d.
    KelVector PixelToWorld(double d, int x, int y, const KelRect& rect) const;
    // The sideways part of PixelToWorld: the offset from the view axis.
    KelVector PixelSideways(double d, int x, int y, const KelRect& rect) const;
    KelPixel WorldToPixel(const KelVector& p, const KelRect& rect) const;

    void Pan(int dx, int dy, const KelRect& rect);
    void Zoom(int dy, int height);
    void ZoomAtPixel(int delta, const KelRect& rect, int x, int y);
    // A drag of (dx, dy) pixels. In fly mode the eye stays and the roll is removed; a held left
    // Shift keeps only the horizontal part of the drag, a held right Shift only the vertical.
    void Rotate(bool fly, int dx, int dy, const KelRect& rect, bool leftShift = false,
                bool rightShift = false);
    void MoveClipPlanes(int dy, const KelRect& rect);
    void FlyStep(double speed);

    void SetTarget(const KelVector& p);
    void SetDistance(double d);
    void SetUp(const KelVector& u);
    void SetDirection(const KelVector& r, const KelVector& u);

    // Fits the box into the window (the model box from the extents query).
    void Fit(const KelVector& min, const KelVector& max, const KelRect& rect);
    // Window Zoom over the band from (x0, y0) to (x1, y1); `hit` is the picked point under the
    // band's centre, if any.
    void WindowZoom(int x0, int y0, int x1, int y1, const KelRect& rect,
                    const std::optional<KelVector>& hit);
    // Centre View: the picked point, or the point at the target depth under the pixel.
    void CentreOnPixel(int x, int y, const KelRect& rect, const std::optional<KelVector>& hit);
    // The ray through a pixel from the near plane towards the far plane (unit direction).
    void PixelRay(int x, int y, const KelRect& rect, KelVector& start, KelVector& direction) const;
    // Switching fly-through on for a model box: perspective, distance 5000, near 100, far twice
    // the box diagonal, half extent 50.
    void StartFly(const KelVector& min, const KelVector& max);

    // The length of the sideways offset of the client's top-left pixel at depth d: the radius of
    // the cylinder around the view axis that the window sees there.
    double ViewRadius(double depth, const KelRect& rect) const;

    void Restore(const KelViewParams& record);
    void Store(KelViewParams& record) const;
};

// The ten standard view directions.
struct KelViewDirection {
    int id;
    const char* name;
    KelVector right;
    KelVector up;
};
inline constexpr int kViewDirectionCount = 10;
const KelViewDirection* KelViewDirections();
// The direction of a command id or name ("XY", "iso1", ...), or null.
const KelViewDirection* KelFindViewDirection(int id);
const KelViewDirection* KelFindViewDirection(const char* name);
