#pragma once
// A named assembly: members, and the fittings that travel with them (derived when loading).

#include <string>
#include <vector>

#include "kelvector.h"

class KelGLBody;
class KelGLMember;
class KelDrawingLocator;

class KelGLAssembly {
public:
    explicit KelGLAssembly(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const std::vector<KelGLMember*>& Members() const { return members_; }
    const std::vector<KelGLBody*>& Fittings() const { return fittings_; }

    void AddMember(KelGLMember* member) { members_.push_back(member); }
    void AddFitting(KelGLBody* fitting) { fittings_.push_back(fitting); }
    bool ContainsMember(const KelGLBody* body) const;
    bool ContainsFitting(const KelGLBody* body) const;

    void SetHighlight(bool flag);
    // Union of the members' and fittings' extents over those that count.
    bool GetExtents(KelVector& min, KelVector& max);
    // The assembly drawing: whether it can be opened; `path` is the path tested.
    bool DrawingExists(const KelDrawingLocator& drawings, std::string& path) const;

private:
    std::string name_;
    std::vector<KelGLMember*> members_;
    std::vector<KelGLBody*> fittings_;
};
