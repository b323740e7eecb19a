#pragma once
// Group pairs of ASCII DXF files, and the collector of an entity's group values with the
// conversion of object coordinates to world coordinates (the DXF arbitrary axis algorithm).

#include "charmask.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised inside the collector for a value that does not convert; the collector catches it.
class DXF_read_exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lines of a text file or of a block of memory, read through one buffer. A line ends at LF;
// a CR before the LF is dropped.
class TDxfLineSource {
public:
    // Bytes read from a file at a time; a line longer than the buffer grows it. Fuzz builds
    // define SHEETEX_READ_BUFFER_SIZE as a few bytes, so that lines cross the buffer's end.
    static constexpr size_t DefaultBufferSize =
#ifdef SHEETEX_READ_BUFFER_SIZE
        SHEETEX_READ_BUFFER_SIZE;
#else
        size_t{1} << 17;
#endif

    explicit TDxfLineSource(std::FILE* file, size_t bufferSize = DefaultBufferSize);
    explicit TDxfLineSource(std::string_view data);

    // The next line; false at the end. The view stays valid until the next call.
    bool ReadLine(std::string_view& line) {
        const char* nl = NextNewline();
        if (!nl) {
            // The slow path's line comes back through a member: were the caller's view passed to
            // it, the view would live in memory on the fast path too, and be stored in halves and
            // read back whole, which stalls the processor on every line.
            if (!ReadLineSlow())
                return false;
            line = slowLine_;
            return true;
        }
        line = TakeLine(nl);
        return true;
    }
    // A line of spaces, one to six digits and its line end, read at once as its number: group
    // code lines are mostly written so. False, with nothing read, for any other line (or one that
    // crosses the end of the buffer): the caller then reads it with ReadLine.
    bool ReadSmallNumberLine(int& value) {
        const char* p = begin_;
        while (p < end_ && *p == ' ')
            ++p;
        const char* digits = p;
        int v = 0;
        for (; p < end_ && p - digits < 6; ++p) {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            if (digit > 9)
                break;
            v = v * 10 + static_cast<int>(digit);
        }
        if (p == digits)
            return false;
        if (p < end_ && *p == '\r')
            ++p;
        if (p == end_ || *p != '\n')
            return false;
        ++p;
        consumed_ += p - begin_;
        begin_ = p;
        value = v;
        return true;
    }
    // Bytes consumed so far.
    long long Position() const {
        return consumed_;
    }
    // Goes to a byte offset of the file; the next line read starts there. False for text in
    // memory or when the file cannot seek.
    bool Seek(long long offset);

private:
    // The first line end from begin_ on in what the buffer holds, or null. Line ends are found
    // 64 characters at a time: most lines are short, and a search per line costs more.
    const char* NextNewline() {
        const char* from = begin_;
        for (;;) {
            if (from >= blockBegin_ && from < blockEnd_) {
                const std::uint64_t ahead = newlines_ & (~std::uint64_t{0} << (from - blockBegin_));
                if (ahead)
                    return blockBegin_ + std::countr_zero(ahead);
                from = blockEnd_;
            }
            if (from >= end_)
                return nullptr;
            blockBegin_ = from;
            blockEnd_ = end_ - from < 64 ? end_ : from + 64;
            newlines_ = CharMask(from, blockEnd_, '\n');
        }
    }
    // The line up to the line end at nl, which is consumed.
    std::string_view TakeLine(const char* nl) {
        size_t length = static_cast<size_t>(nl - begin_);
        consumed_ += static_cast<long long>(length) + 1;
        if (length && nl[-1] == '\r')
            --length;
        const std::string_view line(begin_, length);
        begin_ = nl + 1;
        return line;
    }
    bool ReadLineSlow();
    bool Refill();

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    const char* begin_ = nullptr; // unread part of the buffer or of the memory block
    const char* end_ = nullptr;
    bool eof_ = false;
    long long consumed_ = 0;
    // The line ends of the characters from blockBegin_ to blockEnd_ (at most 64) of the buffer.
    const char* blockBegin_ = nullptr;
    const char* blockEnd_ = nullptr;
    std::uint64_t newlines_ = 0;
    std::string_view slowLine_;
};

// Group code and value pairs. At the end of the file, after a code line that is not an integer,
// and after a code-0 "EOF", the code is -1 and the value "EOF".
class TDxfPairReader {
public:
    explicit TDxfPairReader(TDxfLineSource& source) : source_(source) {}

    // Reads the next pair; returns Code() >= 0.
    bool Next() {
        std::string_view line;
        int code;
        pairStart_ = source_.Position();
        if (!source_.ReadSmallNumberLine(code) &&
            (!source_.ReadLine(line) || !ParseCode(line, code))) {
            SetEnd();
            return false;
        }
        if (!source_.ReadLine(line)) {
            SetEnd();
            return false;
        }
        ++pairs_;
        code_ = code;
        value_ = line;
        if (!value_.empty() && (static_cast<unsigned char>(value_.front()) <= ' ' ||
                                static_cast<unsigned char>(value_.back()) <= ' '))
            value_ = Trimmed(value_);
        // A code-0 "EOF", or a negative code, ends reading like the end of the file.
        if ((code_ == 0 && ValueIs("EOF")) || code_ < 0) {
            SetEnd();
            return false;
        }
        return true;
    }
    int Code() const { return code_; }
    // The value line with spaces trimmed (letter case as in the file).
    std::string_view Value() const { return value_; }
    // Value compared with an upper-case word, ignoring letter case.
    bool ValueIs(std::string_view upperWord) const;
    // The value as a number; not a number (NaN) when it does not convert.
    double DoubleValue() const;
    // The value as an integer; -1 when it does not convert.
    int IntValue() const;
    long long Position() const { return source_.Position(); }
    // Where the current pair's code line begins.
    long long PairStart() const { return pairStart_; }
    long long PairsRead() const { return pairs_; }

private:
    void SetEnd();
    static std::string_view Trimmed(std::string_view text);
    static bool ParseCodeSlow(std::string_view line, int& code);
    // Group codes are small integers, mostly written right-aligned in three places.
    static bool ParseCode(std::string_view line, int& code) {
        size_t i = 0;
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i == line.size() || line.size() - i > 6)
            return ParseCodeSlow(line, code);
        int value = 0;
        for (; i < line.size(); ++i) {
            unsigned digit = static_cast<unsigned>(line[i] - '0');
            if (digit > 9)
                return ParseCodeSlow(line, code);
            value = value * 10 + static_cast<int>(digit);
        }
        code = value;
        return true;
    }

    TDxfLineSource& source_;
    int code_ = -1;
    std::string_view value_;
    long long pairs_ = 0;
    long long pairStart_ = 0;
};

// Line type name (group 6) to line style code: "CONTINUOUS" 1, "DASHED" 2, "HIDDEN" 3,
// "CENTER" 4, "PHANTOM" 5, "DOTTED" 6, compared in upper case; others 0.
int DxfLineStyle(std::string_view lineTypeName);

struct TDxfPoint3 {
    double x = 0, y = 0, z = 0;
};

// Values of the group codes an entity in an object coordinate system may carry.
class TDxfCollector {
public:
    TDxfCollector() { Reset(); }
    void Reset();

    // Keeps the value if the code is one of the collected codes; a value that does not convert
    // leaves the previous value and gives false.
    bool Collect(int code, std::string_view value);

    // True when the extrusion is not (0, 0, 1).
    bool HasExtrusion() const;
    // Converts all four points to world coordinates (unchanged for the default extrusion).
    void ToWorld();
    // One point in object coordinates of this entity's extrusion to world coordinates.
    TDxfPoint3 PointToWorld(const TDxfPoint3& p) const;

    // Off for entities that never convert points (lines): z values are then not read.
    bool wantZ = true;

    std::string text;     // 1
    std::string name;     // 2
    std::string layer;    // 8
    TDxfPoint3 points[4]; // 10..13 / 20..23 / 30..33
    double elevation;     // 38
    double height;        // 40
    double xScale;        // 41
    double yScale;        // 42
    double angle1;        // 50
    double angle2;        // 51
    int i70, i71;         // 70, 71
    TDxfPoint3 extrusion; // 210/220/230

private:
    void CollectThrowing(int code, std::string_view value);
};
