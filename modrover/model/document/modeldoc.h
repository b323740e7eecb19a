#pragma once
// The model document: every body, solid, curve, assembly, clash, attribute list, view record and
// the grid of one MRV file, with the file's reading and writing and the model-wide queries.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keldrawinglocator.h"
#include "kelmodelcontents.h"
#include "kelvector.h"

class KelModelDoc : public KelModelContents, public KelDrawingLocator {
public:
    KelModelDoc() = default;
    ~KelModelDoc() override = default;
    KelModelDoc(const KelModelDoc&) = delete;
    KelModelDoc& operator=(const KelModelDoc&) = delete;

    // The loading sequence: numbers the solids' display lists from 1, reads the file, builds the
    // attribute index and finds the first fitting. Failures are reported through the model's
    // messages and leave the document empty.
    bool Open(const std::string& path);
    // Reads an MRV file into the document: 1 on success, 0 when refused (reported). A refused
    // file leaves the document as it was.
    int ReadModelFile(const std::string& path);
    // The same from bytes in memory; `name` names the data in messages. The document keeps a
    // copy of them while welds' solids are not made yet.
    int ReadModelData(std::string_view data, const std::string& name);
    // Writes the document in the newest version through a temporary file renamed into place:
    // 1 on success, 0 when the file could not be written (reported).
    int WriteModelFile(const std::string& path) const;
    // The bytes WriteModelFile writes.
    std::string ModelBytes() const;
    // The same in the layout of an older version (1 to 4), for tools and tests: the fields that
    // version lacks are left out.
    std::string ModelBytes(int version) const;
    // Attribute lists from the members' attributes and the first fitting index.
    void BuildAttributeIndex();

    // Queries.
    // Box of every body that counts; false when none does.
    bool GetModelExtents(KelVector& min, KelVector& max) const;
    void ClearHighlights() const;
    // The first curve whose segments hold the body, or null.
    KelGLCurve* CurveOfMember(const KelGLBody* body) const;
    // The first assembly holding the body (a curve stands for its first segment), or null.
    KelGLAssembly* AssemblyOfBody(const KelGLBody* body) const;
    // Category 0 members, 1 cleats, 2 plates (both not "Dummy"), 3 bolt groups, 4 welds,
    // 5 "Dummy" cleats and plates, 6 all of these; a body is taken when its member carries the
    // attribute with one of the values.
    void SelectByAttribute(int category, const std::string& name,
                           const std::vector<std::string>& values,
                           std::vector<KelGLBody*>& out) const;

    // The path of a drawing of the model: drawing folder + "\" + kind + "\" + name + ".kdw",
    // resolved against the document's folder.
    std::string DrawingPath(const std::string& kind, const std::string& name) const override;
    const std::string& ShaftPrefix() const override { return shaftPrefix; }

    // The document's file (UTF-8); its folder anchors a relative drawing folder.
    std::string path;

private:
    // The same where `owner` keeps `data` alive: welds' solids are made from it when first used.
    int ReadModelData(std::string_view data, std::shared_ptr<const char[]> owner,
                      const std::string& name);
};

// The message for a file of a later format version.
inline constexpr const char* kLaterVersionMessage =
    "Error: file is for a later version of Modrover. Please update software";
