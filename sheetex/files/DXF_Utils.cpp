#include "DXF_Utils.h"

#include "stringutils.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr size_t MaxCollectedText = 255;

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Throws before the caller's assignment happens, which is how a bad value leaves the collector's
// field unchanged.
double ConvertDouble(std::string_view value) {
    double v = 0;
    if (!TryParseDouble(value, v))
        throw DXF_read_exception("bad number");
    return v;
}

int ConvertInt(std::string_view value) {
    int v = 0;
    if (!TryParseInt(value, v))
        throw DXF_read_exception("bad integer");
    return v;
}

std::string Limited(std::string_view value) {
    return std::string(value.substr(0, MaxCollectedText));
}

} // namespace

// At least one byte, because Refill grows the buffer by doubling and 0 would stay 0. All pointers
// start equal, so the first read finds nothing and goes to Refill.
TDxfLineSource::TDxfLineSource(std::FILE* file, size_t bufferSize)
    : file_(file), buffer_(bufferSize ? bufferSize : 1) {
    begin_ = end_ = blockBegin_ = blockEnd_ = buffer_.data();
}

// The block is read in place, not copied, so it must outlive the source. With eof_ set, Refill
// gives up at once.
TDxfLineSource::TDxfLineSource(std::string_view data)
    : begin_(data.data()), end_(data.data() + data.size()), eof_(true), blockBegin_(begin_),
      blockEnd_(begin_) {}

bool TDxfLineSource::Seek(long long offset) {
    if (!file_ || offset < 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    begin_ = end_ = blockBegin_ = blockEnd_ = buffer_.data();
    eof_ = false;
    consumed_ = offset;
    return true;
}

bool TDxfLineSource::Refill() {
    if (eof_ || !file_)
        return false;
    size_t left = static_cast<size_t>(end_ - begin_);
    // The unread part moves to the front first: growing the buffer moves it elsewhere and leaves
    // begin_ pointing into freed memory.
    if (left && begin_ != buffer_.data())
        std::memmove(buffer_.data(), begin_, left);
    // A line longer than the buffer grows the buffer.
    if (left == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    char* data = buffer_.data();
    size_t got = std::fread(data + left, 1, buffer_.size() - left, file_);
    if (got == 0)
        eof_ = true;
    // The cached newline mask belongs to the old positions, so its block is emptied and
    // NextNewline scans again from the front.
    begin_ = blockBegin_ = blockEnd_ = data;
    end_ = data + left + got;
    return got > 0;
}

// Runs when the buffer holds no further line end. Each round adds bytes behind the unread part,
// until a line end turns up or the data runs out.
bool TDxfLineSource::ReadLineSlow() {
    for (;;) {
        if (!Refill()) {
            if (begin_ == end_)
                return false;
            // The last line has no line end.
            size_t length = static_cast<size_t>(end_ - begin_);
            // Counted before the CR is dropped, so that Position includes it.
            consumed_ += static_cast<long long>(length);
            if (begin_[length - 1] == '\r')
                --length;
            slowLine_ = std::string_view(begin_, length);
            begin_ = end_;
            return true;
        }
        if (const char* nl = NextNewline()) {
            slowLine_ = TakeLine(nl);
            return true;
        }
    }
}

void TDxfPairReader::SetEnd() {
    // The value is a literal, so it stays valid whatever happens to the buffer.
    code_ = -1;
    value_ = "EOF";
}

std::string_view TDxfPairReader::Trimmed(std::string_view text) {
    return TrimView(text);
}

// Takes what the quick loop in ParseCode refuses, such as a sign or more than six characters.
bool TDxfPairReader::ParseCodeSlow(std::string_view line, int& code) {
    return TryParseInt(line, code);
}

// Only the value's letters are raised, and only a to z: "eof" matches "EOF", but a word passed as
// "Eof" would never match.
bool TDxfPairReader::ValueIs(std::string_view upperWord) const {
    if (value_.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < value_.size(); ++i)
        if (Upper(value_[i]) != upperWord[i])
            return false;
    return true;
}

double TDxfPairReader::DoubleValue() const {
    double v = 0;
    if (!TryParseDouble(value_, v))
        return std::numeric_limits<double>::quiet_NaN();
    return v;
}

int TDxfPairReader::IntValue() const {
    int v = 0;
    // A real -1 in the file looks the same as a failed conversion.
    if (!TryParseInt(value_, v))
        return -1;
    return v;
}

int DxfLineStyle(std::string_view value) {
    // Values are compared in upper case.
    std::string name = UpperCase(TrimView(value));
    if (name == "CONTINUOUS")
        return 1;
    if (name == "DASHED")
        return 2;
    if (name == "HIDDEN")
        return 3;
    if (name == "CENTER")
        return 4;
    if (name == "PHANTOM")
        return 5;
    if (name == "DOTTED")
        return 6;
    return 0;
}

// wantZ is a setting, not a value, and survives the reset.
void TDxfCollector::Reset() {
    text.clear();
    name.clear();
    layer.clear();
    for (auto& p : points)
        p = TDxfPoint3{};
    elevation = height = angle1 = angle2 = 0;
    xScale = yScale = 1;
    i70 = i71 = 0;
    extrusion = TDxfPoint3{0, 0, 1};
}

bool TDxfCollector::Collect(int code, std::string_view value) {
    try {
        // A code that is not collected also gives true; false means only a failed conversion.
        CollectThrowing(code, value);
        return true;
    } catch (const DXF_read_exception&) {
        // The previous value stays.
        return false;
    }
}

void TDxfCollector::CollectThrowing(int code, std::string_view value) {
    switch (code) {
    case 1:
        text = Limited(value);
        break;
    case 2:
        name = Limited(value);
        break;
    case 8:
        layer = Limited(value);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
        // The last digit picks the point: 12 and 22 fill x and y of points[2].
        points[code - 10].x = ConvertDouble(value);
        break;
    case 20:
    case 21:
    case 22:
    case 23:
        points[code - 20].y = ConvertDouble(value);
        break;
    case 30:
    case 31:
    case 32:
    case 33:
        // With wantZ off the value is not even converted, so a bad z does not give false.
        if (wantZ)
            points[code - 30].z = ConvertDouble(value);
        break;
    case 38:
        elevation = ConvertDouble(value);
        break;
    case 40:
        height = ConvertDouble(value);
        break;
    case 41:
        xScale = ConvertDouble(value);
        break;
    case 42:
        yScale = ConvertDouble(value);
        break;
    case 50:
        angle1 = ConvertDouble(value);
        break;
    case 51:
        angle2 = ConvertDouble(value);
        break;
    case 70:
        i70 = ConvertInt(value);
        break;
    case 71:
        i71 = ConvertInt(value);
        break;
    case 210:
        extrusion.x = ConvertDouble(value);
        break;
    case 220:
        extrusion.y = ConvertDouble(value);
        break;
    case 230:
        extrusion.z = ConvertDouble(value);
        break;
    default:
        break;
    }
}

bool TDxfCollector::HasExtrusion() const {
    // An exact comparison: (0, 0, 2) counts as an extrusion, though it normalises to the default
    // axes and leaves points unchanged.
    return !(extrusion.x == 0 && extrusion.y == 0 && extrusion.z == 1);
}

namespace {

TDxfPoint3 Cross(const TDxfPoint3& a, const TDxfPoint3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool Normalise(TDxfPoint3& v) {
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negation so that NaN fails too; v is then unchanged.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return true;
}

} // namespace

TDxfPoint3 TDxfCollector::PointToWorld(const TDxfPoint3& p) const {
    if (!HasExtrusion())
        return p;
    TDxfPoint3 n = extrusion;
    // A zero or broken extrusion direction leaves the point as it is.
    if (!Normalise(n))
        return p;
    // Near the Z axis a cross product with Z would almost vanish, so Y is used there. Extrusion
    // (0, 0, -1) gives the axes (-1, 0, 0) and (0, 1, 0), which turns point (5, 2, 0) into (-5, 2,
    // 0).
    const double limit = 1.0 / 64.0;
    TDxfPoint3 ax = (std::fabs(n.x) < limit && std::fabs(n.y) < limit)
                        ? Cross(TDxfPoint3{0, 1, 0}, n)
                        : Cross(TDxfPoint3{0, 0, 1}, n);
    if (!Normalise(ax))
        return p;
    TDxfPoint3 ay = Cross(n, ax);
    Normalise(ay);
    return {p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
            p.x * ax.z + p.y * ay.z + p.z * n.z};
}

// Works in place and keeps the extrusion, so a second call would convert the points again. The
// elevation is not added to z here.
void TDxfCollector::ToWorld() {
    if (!HasExtrusion())
        return;
    for (auto& p : points)
        p = PointToWorld(p);
}
