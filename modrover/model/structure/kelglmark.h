#pragma once
// Solids shared by bodies: a mark (members, cleats and plates of one mark) and a bolt (bolt
// groups of one bolt).

#include <string>

#include "kelglsolid.h"

class KelGLMark : public KelGLSolid {
public:
    KelGLMark(std::string m, std::string s, std::string g)
        : mark(std::move(m)), stocksize(std::move(s)), grade(std::move(g)) {}
    bool IsMark() const override { return true; }

    std::string mark;
    std::string stocksize;
    std::string grade;
};

class KelGLBolt : public KelGLSolid {
public:
    bool IsBolt() const override { return true; }

    float diameter = 0.0f;
    float grip = 0.0f;
    float length = 0.0f;
    std::string grade;
    std::string type;
    std::string holdDown;
};
