#pragma once
// The entity lines of the KDW entity records, read alike by the reader and by the workers that
// read parts of a large file. Each makes its entity only while reading (a header-only pass
// parses and makes nothing), and asks for the attributes only once the line has parsed.

#include "drawing.h"
#include "kdwlines.h"
#include "stringutils.h"

#include <stdexcept>
#include <string>
#include <string_view>

// A fault inside an entity section: a missing field, a bad layer index, an early end of file.
class EKdwSection : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The next line of a section; the end of the file there is a fault.
inline std::string_view NeedLine(TKdwLineReader& file) {
    std::string_view line;
    if (!file.ReadLine(line))
        throw EKdwSection("unexpected end of file");
    return line;
}

inline int NeedCode(TKdwLineReader& file) {
    return ParseInt(NeedLine(file));
}

// Codes 3 to 6 and 12 and 13: an attribute line, then one entity line (two for a text split
// over two lines). A worker reads nothing else.
inline bool IsPlainKdwRecord(int code) {
    return (code >= 3 && code <= 6) || code == 12 || code == 13;
}

template <class Attribs>
TDrawObj* KdwLineEntity(std::string_view line, const TPoint2& o, bool reading, Attribs&& attribs) {
    double v[4];
    if (ParseNumbers(line, v, 4) != 4 || !reading)
        return nullptr;
    return new TLine({v[0] + o.x, v[1] + o.y}, {v[2] + o.x, v[3] + o.y}, attribs());
}

template <class Attribs>
TDrawObj* KdwArcEntity(std::string_view line, const TPoint2& o, bool reading, Attribs&& attribs) {
    double v[5];
    if (ParseNumbers(line, v, 5) != 5 || !reading)
        return nullptr;
    return new TArc({v[0] + o.x, v[1] + o.y}, v[2], v[3], v[4], attribs());
}

template <class Attribs>
TDrawObj* KdwFillEntity(std::string_view line, const TPoint2& o, bool reading, Attribs&& attribs) {
    double v[8];
    if (ParseNumbers(line, v, 8) != 8 || !reading)
        return nullptr;
    return new TFill({v[0] + o.x, v[1] + o.y}, {v[2] + o.x, v[3] + o.y}, {v[4] + o.x, v[5] + o.y},
                     {v[6] + o.x, v[7] + o.y}, attribs());
}

// A text record's entity line: position, quoted text (a doubled quote is one), height, angle.
struct TKdwText {
    TPoint2 at;
    std::string text;
    double height = 0.0;
    double angle = 0.0;
};

// A text split over two lines goes on in the next line with nothing between: nextLine() gives it
// (line itself may not outlive that call). Throws when the record has no five fields.
template <class NextLine, class Fault>
TKdwText ParseKdwText(std::string_view line, const TPoint2& o, NextLine&& nextLine, Fault&& fault) {
    std::string_view fields[5];
    std::string joined;
    if (SplitFieldViews(line, fields, 5) < 5) {
        joined = line;
        joined += nextLine();
        if (SplitFieldViews(joined, fields, 5) < 5)
            fault("text record without five fields");
    }
    TKdwText text;
    text.at.x = ParseDouble(fields[0]) + o.x;
    text.at.y = ParseDouble(fields[1]) + o.y;
    text.text = Unquote(fields[2]);
    for (size_t pos = text.text.find("''"); pos != std::string::npos;
         pos = text.text.find("''", pos + 1))
        text.text.erase(pos, 1);
    text.height = ParseDouble(fields[3]);
    text.angle = ParseDouble(fields[4]);
    return text;
}
