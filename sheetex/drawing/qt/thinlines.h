#pragma once
// Thin solid and dashed lines written straight into an image of 32-bit pixels, pixel for pixel as
// Qt's raster engine draws them with a cosmetic pen, no antialiasing and an opaque colour
// (QPainter::drawLine and drawPolyline on integer points, untransformed). Qt sets up its line
// drawer again for every call, which costs far more than the few pixels of a line in a drawing;
// this keeps the state a line needs and nothing else.
//
// The pixels are Qt's: each line is stepped in 26.6 fixed point along its longer axis, with the
// other axis in 16.16, after a rough clip in floating point to one pixel around the image. Along a
// polyline, the join of two segments is neither drawn twice nor left open: the last pixel of each
// segment decides whether the next one starts a pixel later or earlier (Qt's dropout control).
// Dashes run on from one segment of a polyline to the next, a dash of 4 pixels, a dot of 1 and a
// gap of 2 as in Qt's patterns. Needs no Qt.

#include "canvas.h"
#include "floating.h"

#include <cstddef>
#include <cstdint>

class TThinLines {
public:
    // The pixels are not owned; pixelsPerRow is the image's row length in pixels.
    TThinLines(std::uint32_t* pixels, std::ptrdiff_t pixelsPerRow, int width, int height);

    // The style of the lines drawn next: solid or one of the dash patterns (not Clear).
    void SetStyle(TPenStyle style);
    // As QPainter::drawLine: a line of one point is that pixel.
    void Line(TDevPoint a, TDevPoint b, std::uint32_t color);
    // As QPainter::drawPolyline: nothing for fewer than two points; a polyline that ends where it
    // began joins up there as a closed outline does.
    void Polyline(const TDevPoint* points, std::size_t count, std::uint32_t color);

private:
    // The direction a segment was stepped in. Flipping a segment's bits against its axis's mask
    // gives the opposite direction on the same axis.
    enum TDirection : int {
        NoDirection = 0,
        Down = 0x1,
        Up = 0x2,
        Right = 0x4,
        Left = 0x8,
        VerticalMask = 0x3,
        HorizontalMask = 0xc
    };
    struct TPixel {
        int x;
        int y;
    };

    void Start();
    struct TDasher;
    // Cuts the segment to one pixel around the image; true when nothing of it is left.
    bool Clip(double& x1, double& y1, double& x2, double& y2);
    // Cuts the segment where its coordinate a leaves [low, high], moving b with it; true when
    // all of it lies beyond one end.
    bool ClipAxis(double& a1, double& b1, double& a2, double& b2, double low, double high);
    void Segment(TDevPoint a, TDevPoint b);
    void Segment(double x1, double y1, double x2, double y2);
    // Steps a clipped segment given in 26.6 fixed point.
    void Step(int x1, int y1, int x2, int y2);
    template <bool Steep> void Run(int x1, int y1, int x2, int y2, TPixel& last);
    // For an outline that ends where it began: the last pixel and direction its closing segment
    // leaves, so that the first segment joins it.
    void CloseWith(double x1, double y1, double x2, double y2);
    template <bool Steep> void LastPixelOf(int x1, int y1, int x2, int y2);
    void Put(int x, int y) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(height_))
            pixels_[y * pixelsPerRow_ + x] = color_;
    }

    std::uint32_t* pixels_;
    std::ptrdiff_t pixelsPerRow_;
    int width_;
    int height_;
    std::uint32_t color_ = 0;
    // The dash pattern in 26.6 pixels: where each dash and gap ends, forwards and read from its
    // end; no pattern for solid lines.
    int dashCount_ = 0;
    int dashEnds_[6] = {};
    int reverseDashEnds_[6] = {};
    int patternLength_ = 0;
    // How far along the pattern the polyline has come.
    int patternOffset_ = 0;
    TPixel lastPixel_{};
    int lastDirection_ = NoDirection;
    bool lastAxisAligned_ = false;
};
