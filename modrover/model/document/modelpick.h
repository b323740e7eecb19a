#pragma once
// The model-wide pick: a ray against every body of a document and its grid, as the view picks
// under the cursor. A bounding-volume tree over the bodies' pick spheres finds the few bodies a
// ray can touch; the answer is the same as the plain scan over all bodies.

#include <memory>
#include <vector>

#include "kelglentity.h"

class KelGLBody;
class KelModelDoc;

struct KelPickResult {
    bool hit = false;
    // The body reported: a curved member instead of the segment that was hit; null when a grid
    // element won.
    KelGLBody* body = nullptr;
    // Index in the document's bodies of the body that was hit; -1 for the grid.
    int bodyIndex = -1;
    KelVector point;
    // The snapped vertex, edge, face or hole loop in world coordinates (may be null).
    std::unique_ptr<KelGLEntity> element;
    // Distance from the ray's start to the point.
    double distance = 0.0;
};

class KelModelPicker {
public:
    // Takes every body's extents (setting its pick sphere) and builds the tree. The document's
    // bodies must not be added, removed or moved while the picker is used.
    explicit KelModelPicker(const KelModelDoc& doc);
    ~KelModelPicker();
    KelModelPicker(const KelModelPicker&) = delete;
    KelModelPicker& operator=(const KelModelPicker&) = delete;

    // The nearest hit along the ray (direction normalised here). Bodies are asked in document
    // order; a hit at `far` or beyond, or behind the start by more than the tolerance, is dropped;
    // for pick types 1 to 3 a later hit up to 0.01 farther still wins while the best so far has no
    // snapped element. For types 1 and 2 a nearer grid crossing or line wins over the bodies. A
    // member that belongs to a curved member is reported as the curved member.
    bool Pick(const KelVector& start, const KelVector& direction, int pickType, double tolerance,
              double far, KelPickResult& result) const;
    // The same by asking every body in turn: the reference for the tree.
    bool PickLinear(const KelVector& start, const KelVector& direction, int pickType,
                    double tolerance, double far, KelPickResult& result) const;
    // Indices, ascending, of the bodies whose pick sphere the ray's line may meet.
    void Candidates(const KelVector& start, const KelVector& direction,
                    std::vector<int>& out) const;

    int NodeCount() const;

private:
    bool PickBodies(const std::vector<int>* candidates, const KelVector& start,
                    const KelVector& direction, int pickType, double tolerance, double far,
                    KelPickResult& result) const;

    struct Tree;
    const KelModelDoc& doc_;
    std::unique_ptr<Tree> tree_;
};
