#pragma once
// Fittings attached to members: plates, cleats, welds and bolt groups.

#include <string>

#include "kelglbody.h"

class KelGLMember;
class KelDrawingLocator;

class KelGLPlate : public KelGLBody {
public:
    bool IsPlate() const override { return true; }

    std::string GetMark() const;
    std::string GetStocksize() const;
    std::string GetGrade() const;
    // The fitting drawing: whether it can be opened; `path` is the path tested.
    bool FittingDrawingExists(const KelDrawingLocator& drawings, std::string& path) const;

    int joint = 0;
    float length = 0.0f;
    KelGLMember* member = nullptr;
    // Shopped to its member: travels with the member's assembly.
    bool shop = false;
};

class KelGLCleat : public KelGLBody {
public:
    bool IsCleat() const override { return true; }

    std::string GetMark() const;
    std::string GetStocksize() const;
    std::string GetGrade() const;
    bool FittingDrawingExists(const KelDrawingLocator& drawings, std::string& path) const;

    int joint = 0;
    KelGLMember* member = nullptr;
    bool shop = false;
};

class KelGLWeld : public KelGLBody {
public:
    bool IsWeld() const override { return true; }

    int joint = 0;
    KelGLMember* member = nullptr;
    std::string specification;
    float size = 0.0f;
};

// A rectangular pattern of equal bolts: the solid is one bolt, repeated at the pitches along the
// group's X and Y axes.
class KelGLBoltGroup : public KelGLBody {
public:
    bool IsBoltGroup() const override { return true; }

    bool GetExtents(KelVector& min, KelVector& max) override;
    bool Pick(const KelVector& origin, const KelVector& direction, int pickType, double tolerance,
              KelVector& hit, KelGLEntity*& entity) override;
    // World origin of bolt (i, j): i pitches along the group's X axis, j along its Y axis.
    KelVector BoltOrigin(int i, int j) const;

    int joint = 0;
    KelGLMember* member = nullptr;
    short numberX = 1;
    float pitchX = 0.0f;
    short numberY = 1;
    float pitchY = 0.0f;
};

// The mark, stocksize and grade texts of a body whose solid is a mark; "" otherwise.
std::string KelMarkText(const KelGLBody& body);
std::string KelStocksizeText(const KelGLBody& body);
std::string KelGradeText(const KelGLBody& body);
