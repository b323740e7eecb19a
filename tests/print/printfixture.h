#pragma once
// Drawings for the printing tests: KDW files of plain lines in a private folder.

#include "tempfolder.h"

#include <initializer_list>
#include <string>

struct TLineSpec {
    double x1, y1, x2, y2;
};

// A KDW file of the lines on one layer, named name + ".kdw"; gives its path.
inline std::string WriteLinesKdw(const TTempFolder& folder, const std::string& name,
                                 std::initializer_list<TLineSpec> lines) {
    std::string text = "999\r\n7.1\r\n' '\r\n'null'\r\n0,0,100,100\r\n1\r\n1\r\n'0',4,1,1\r\n";
    for (const TLineSpec& l : lines)
        text += "4\r\n1,7,0,0,0,0,0\r\n" + std::to_string(l.x1) + "," + std::to_string(l.y1) + "," +
                std::to_string(l.x2) + "," + std::to_string(l.y2) + "\r\n";
    text += "-1\r\n";
    return folder.Write(name + ".kdw", text).string();
}

// A frame of four lines round the box (x1, y1)-(x2, y2).
inline std::string WriteFrameKdw(const TTempFolder& folder, const std::string& name, double x1,
                                 double y1, double x2, double y2) {
    return WriteLinesKdw(folder, name,
                         {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}});
}
