#include "kelscenemodel.h"

#include "modeldoc.h"

KelSceneModel::KelSceneModel(const KelModelDoc& d, bool sortByFacing)
    : doc(d), geometry(d, sortByFacing) {
    // Taking the box sets every body's bounding sphere, which the tree is built from.
    hasBox = d.GetModelExtents(boxMin, boxMax);
    tree = std::make_unique<KelSphereTree>(d);
}
