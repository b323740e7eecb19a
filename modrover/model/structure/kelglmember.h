#pragma once
// Members (beams, columns, bracings) and curved members made of member segments.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelglbody.h"

class KelDrawingLocator;
class KelModelContents;

class KelGLMember : public KelGLBody {
public:
    explicit KelGLMember(int number = 0) : number_(number) {}

    bool IsMember() const override { return true; }

    int Number() const { return number_; }

    // Texts of the member's mark solid; "" when its solid is not a mark.
    virtual std::string GetStocksize() const;
    virtual std::string GetMark() const;
    virtual std::string GetGrade() const;
    virtual int GetAttributeCount() const { return static_cast<int>(attributes_.size()); }
    // Throws std::invalid_argument for an index outside the attributes.
    virtual void GetAttribute(int index, std::string& name, std::string& value) const;
    // Cleats and plates shopped to this member and welds on it, in body order from the model's
    // first fitting index.
    virtual void CollectShopFittings(const KelModelContents& model,
                                     std::vector<KelGLBody*>& out) const;

    // Replaces the value of an attribute with the same name (letter case ignored), else appends.
    void AddAttribute(std::string_view name, std::string_view value);
    // Room for n more attributes, so that a reader adding a known number allocates once.
    void ReserveAttributes(int n);

    // Fabrication and shaft drawings: each returns whether the drawing can be opened and sets
    // `path` to the path tested.
    bool FabricationDrawingExists(const KelDrawingLocator& drawings, std::string& path) const;
    bool ShaftDrawingExists(const KelDrawingLocator& drawings, std::string& path) const;

protected:
    // Whether the fitting's member is one this member stands for.
    virtual bool OwnsFittingMember(const KelGLBody* member) const { return member == this; }

private:
    int number_;
    // Name and value of each attribute, in the order added.
    std::vector<std::pair<std::string, std::string>> attributes_;
};

class KelGLCurve : public KelGLMember {
public:
    explicit KelGLCurve(std::string name) : name_(std::move(name)) {}

    bool IsMember() const override { return false; }
    bool IsCurve() const override { return true; }

    const std::string& Name() const { return name_; }
    const std::vector<KelGLMember*>& Segments() const { return segments_; }
    void AddSegment(KelGLMember* member) { segments_.push_back(member); }
    bool Contains(const KelGLBody* body) const;

    bool GetExtents(KelVector& min, KelVector& max) override;
    void SetDisplayMode(int mode) override;
    int GetDisplayMode() const override;
    void GetColour(float& r, float& g, float& b) const override;
    void SetColour(float r, float g, float b) override;
    void SetHighlight(bool flag) override;

    std::string GetStocksize() const override;
    std::string GetMark() const override { return name_; }
    std::string GetGrade() const override;
    int GetAttributeCount() const override;
    void GetAttribute(int index, std::string& name, std::string& value) const override;

protected:
    bool OwnsFittingMember(const KelGLBody* member) const override { return Contains(member); }

private:
    std::string name_;
    std::vector<KelGLMember*> segments_;
};
