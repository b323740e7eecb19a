#include "thinlines.h"

#include <climits>
#include <cstdlib>
#include <utility>

namespace {

constexpr int CapBegin = 0x1;
constexpr int CapEnd = 0x2;

// 26.6 fixed point from a device coordinate, cut towards zero.
int Fixed(double value) {
    return static_cast<int>(value * 64.0);
}

// The step along the minor axis for one pixel along the major one, in 16.16, cut towards zero as
// an integer division would. The minor extent is at most the major one, so the quotient is at
// most 65536 in size: the division in double precision is off by far less than the quotient's
// distance to the next whole number (at least one over the divisor), and cuts to the same value.
std::int64_t StepOf(int minorExtent, int majorExtent) {
    return static_cast<std::int64_t>(static_cast<double>(minorExtent) * 65536.0 / majorExtent);
}

} // namespace

TThinLines::TThinLines(std::uint32_t* pixels, std::ptrdiff_t pixelsPerRow, int width, int height)
    : pixels_(pixels), pixelsPerRow_(pixelsPerRow), width_(width), height_(height) {}

void TThinLines::SetStyle(TPenStyle style) {
    // In pixels: a dash 4, a dot 1, a gap 2.
    static constexpr int dash[] = {4, 2}, dot[] = {1, 2}, dashDot[] = {4, 2, 1, 2},
                         dashDotDot[] = {4, 2, 1, 2, 1, 2};
    const int* pattern = nullptr;
    int count = 0;
    switch (style) {
    case TPenStyle::Dash:
        pattern = dash, count = 2;
        break;
    case TPenStyle::Dot:
        pattern = dot, count = 2;
        break;
    case TPenStyle::DashDot:
        pattern = dashDot, count = 4;
        break;
    case TPenStyle::DashDotDot:
        pattern = dashDotDot, count = 6;
        break;
    case TPenStyle::Solid:
    case TPenStyle::Clear:
        break;
    }
    dashCount_ = count;
    int forward = 0, backward = 0;
    for (int i = 0; i < count; ++i) {
        forward += pattern[i] * 64;
        backward += pattern[count - 1 - i] * 64;
        dashEnds_[i] = forward;
        reverseDashEnds_[i] = backward;
    }
    patternLength_ = forward;
}

// Whether each pixel of a run falls on a dash. A run stepped against its segment's direction
// reads the pattern from its end, so that the dashes fall as they would forwards.
struct TThinLines::TDasher {
    const int* ends;
    int count;
    int length;
    int offset;
    int index = 0;
    int on;

    TDasher(TThinLines& lines, bool reverse, int start, int stop)
        : ends(reverse ? lines.reverseDashEnds_ : lines.dashEnds_), count(lines.dashCount_),
          length(lines.patternLength_), on(reverse ? 0 : 1) {
        const int delta = stop - start;
        offset = reverse ? length - lines.patternOffset_ - delta - ((start & 63) - 32)
                         : lines.patternOffset_ - ((start & 63) - 32);
        offset %= length;
        if (offset < 0)
            offset += length;
        while (index < count - 1 && offset >= ends[index])
            ++index;
        lines.patternOffset_ = (lines.patternOffset_ + delta) % length;
    }
    bool Drawn() const { return ((index + on) & 1) != 0; }
    void Next() {
        offset += 64;
        if (offset >= ends[index])
            index = (index + 1) % count;
        offset %= length;
    }
};

void TThinLines::Start() {
    patternOffset_ = 0;
    lastPixel_ = {INT_MIN, INT_MIN};
    lastDirection_ = NoDirection;
    lastAxisAligned_ = false;
}

void TThinLines::Line(TDevPoint a, TDevPoint b, std::uint32_t color) {
    color_ = color;
    Start();
    if (a == b) {
        Put(a.x, a.y);
        return;
    }
    Segment(a, b);
}

void TThinLines::Polyline(const TDevPoint* points, std::size_t count, std::uint32_t color) {
    if (count < 2)
        return;
    color_ = color;
    Start();
    const TDevPoint first = points[0];
    if (first == points[count - 1]) {
        const TDevPoint before = points[count > 2 ? count - 2 : count - 1];
        CloseWith(before.x, before.y, first.x, first.y);
    }
    for (std::size_t i = 1; i < count; ++i)
        Segment(points[i - 1], points[i]);
}

bool TThinLines::Clip(double& x1, double& y1, double& x2, double& y2) {
    // One pixel around the image, so that a line is stepped the same however much of it shows.
    if (ClipAxis(x1, y1, x2, y2, -1.0, width_ + 1.0) ||
        ClipAxis(y1, x1, y2, x2, -1.0, height_ + 1.0)) {
        lastPixel_.x = INT_MIN;
        return true;
    }
    return false;
}

bool TThinLines::ClipAxis(double& a1, double& b1, double& a2, double& b2, double low, double high) {
    if (a1 < low) {
        if (a2 <= low)
            return true;
        b1 += (b2 - b1) / (a2 - a1) * (low - a1);
        a1 = low;
    } else if (a1 > high) {
        if (a2 >= high)
            return true;
        b1 += (b2 - b1) / (a2 - a1) * (high - a1);
        a1 = high;
    }
    // A segment whose end is cut off leaves no last pixel for the next one to join.
    if (a2 < low) {
        lastPixel_.x = INT_MIN;
        b2 += (b2 - b1) / (a2 - a1) * (low - a2);
        a2 = low;
    } else if (a2 > high) {
        lastPixel_.x = INT_MIN;
        b2 += (b2 - b1) / (a2 - a1) * (high - a2);
        a2 = high;
    }
    return false;
}

void TThinLines::Segment(TDevPoint a, TDevPoint b) {
    // Within a pixel of the image the clip changes nothing.
    auto near = [this](TDevPoint p) {
        return p.x >= -1 && p.x <= width_ + 1 && p.y >= -1 && p.y <= height_ + 1;
    };
    if (near(a) && near(b))
        Step(a.x * 64, a.y * 64, b.x * 64, b.y * 64);
    else
        Segment(static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(b.x),
                static_cast<double>(b.y));
}

void TThinLines::Segment(double x1, double y1, double x2, double y2) {
    if (Clip(x1, y1, x2, y2))
        return;
    Step(Fixed(x1), Fixed(y1), Fixed(x2), Fixed(y2));
}

void TThinLines::Step(int fx1, int fy1, int fx2, int fy2) {
    TPixel last = lastPixel_;
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1))
        Run<true>(fx1, fy1, fx2, fy2, last);
    else if (fx2 != fx1)
        Run<false>(fx1, fy1, fx2, fy2, last);
    lastPixel_ = last;
}

// Steps the segment along its longer axis (y when steep), one pixel per row or column. The major
// coordinates are 26.6, the minor one 16.16.
template <bool Steep> void TThinLines::Run(int x1, int y1, int x2, int y2, TPixel& last) {
    int major1 = Steep ? y1 : x1, major2 = Steep ? y2 : x2;
    int minor1 = Steep ? x1 : y1, minor2 = Steep ? x2 : y2;
    const int forward = Steep ? Down : Right, backward = Steep ? Up : Left;
    const int axisMask = Steep ? VerticalMask : HorizontalMask;
    const bool swapped = major1 > major2;
    if (swapped) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const int direction = swapped ? backward : forward;
    const std::int64_t step = StepOf(minor2 - minor1, major2 - major1);
    std::int64_t minor = std::int64_t{minor1} * 1024;
    auto pixelAt = [](int major, std::int64_t at) {
        const int other = static_cast<int>(at >> 16);
        return Steep ? TPixel{other, major} : TPixel{major, other};
    };

    // A segment that turns straight back along its axis reaches half a pixel further at the
    // turn, so that the turn's pixel is drawn.
    int caps = 0;
    if ((lastDirection_ ^ axisMask) == direction)
        caps = swapped ? CapEnd : CapBegin;
    if (caps & CapBegin) {
        major1 -= 32;
        minor -= step >> 1;
    }
    if (caps & CapEnd)
        major2 += 32;

    int at = (major1 + 32) >> 6;
    int end = (major2 + 32) >> 6;
    const int round = step > 0 ? 32 : 0;
    // Reaching back must not start before the pixel the segment before ended on.
    if ((caps & CapBegin) && (Steep ? lastPixel_.y : lastPixel_.x) == at + 1)
        ++at;
    if (at == end)
        return;
    minor += std::int64_t{at * 64 + round - major1} * step >> 6;

    TPixel first = pixelAt(at, minor);
    last = pixelAt(end - 1, minor + (end - at - 1) * step);
    if (swapped)
        std::swap(first, last);
    const bool axisAligned = std::abs(step) < (1 << 14);
    if (lastPixel_.x > INT_MIN) {
        const int apartX = std::abs(lastPixel_.x - first.x);
        const int apartY = std::abs(lastPixel_.y - first.y);
        if (apartX == 0 && apartY == 0) {
            // The join's pixel is the segment before's: not drawn twice.
            if (swapped) {
                --end;
            } else {
                ++at;
                minor += step;
            }
        } else if (lastDirection_ != direction &&
                   ((axisAligned && lastAxisAligned_ && apartX != 0 && apartY != 0) || apartX > 1 ||
                    apartY > 1)) {
            // A gap at the join: the segment takes one pixel more.
            if (swapped) {
                ++end;
            } else {
                --at;
                minor -= step;
            }
        } else if (lastDirection_ == direction && apartX <= 1 && apartY > 1) {
            minor += step >> 1;
            const std::int64_t lastMinor = swapped ? minor : minor + (end - at - 1) * step;
            (Steep ? last.x : last.y) = static_cast<int>(lastMinor >> 16);
        }
    }
    lastDirection_ = direction;
    lastAxisAligned_ = axisAligned;

    auto put = [this](int major, std::int64_t along) {
        if constexpr (Steep)
            Put(static_cast<int>(along >> 16), major);
        else
            Put(major, static_cast<int>(along >> 16));
    };
    if (dashCount_ == 0) {
        do {
            put(at, minor);
            minor += step;
        } while (++at < end);
        return;
    }
    TDasher dasher(*this, swapped, at * 64, end * 64);
    do {
        if (dasher.Drawn())
            put(at, minor);
        dasher.Next();
        minor += step;
    } while (++at < end);
}

void TThinLines::CloseWith(double x1, double y1, double x2, double y2) {
    lastPixel_ = {INT_MIN, INT_MIN};
    if (Clip(x1, y1, x2, y2))
        return;
    const int fx1 = Fixed(x1), fy1 = Fixed(y1), fx2 = Fixed(x2), fy2 = Fixed(y2);
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1))
        LastPixelOf<true>(fx1, fy1, fx2, fy2);
    else if (fx2 != fx1)
        LastPixelOf<false>(fx1, fy1, fx2, fy2);
}

// Where the segment would end and in which direction, without drawing it.
template <bool Steep> void TThinLines::LastPixelOf(int x1, int y1, int x2, int y2) {
    int major1 = Steep ? y1 : x1, major2 = Steep ? y2 : x2;
    int minor1 = Steep ? x1 : y1, minor2 = Steep ? x2 : y2;
    const bool swapped = major1 > major2;
    if (swapped) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const std::int64_t step = StepOf(minor2 - minor1, major2 - major1);
    std::int64_t minor = std::int64_t{minor1} * 1024;
    const int at = (major1 + 32) >> 6;
    const int end = (major2 + 32) >> 6;
    if (at == end)
        return;
    const int round = step > 0 ? 32 : 0;
    minor += std::int64_t{at * 64 + round - major1} * step >> 6;
    const int endMajor = swapped ? at : end - 1;
    const std::int64_t endMinor = swapped ? minor : minor + (end - at - 1) * step;
    const int other = static_cast<int>(endMinor >> 16);
    lastPixel_ = Steep ? TPixel{other, endMajor} : TPixel{endMajor, other};
    if (Steep)
        lastDirection_ = swapped ? Up : Down;
    else
        lastDirection_ = swapped ? Left : Right;
    lastAxisAligned_ = std::abs(step) < (1 << 14);
}
