#pragma once
// What every view of one document draws from: the model box (taking it sets each body's bounding
// sphere), the solids' tessellation and the sphere tree over the bodies. Built once per document;
// the model's geometry does not change after loading.

#include <memory>

#include "kelscenegeometry.h"
#include "kelspheretree.h"
#include "kelvector.h"

class KelModelDoc;

class KelSceneModel {
public:
    // `sortByFacing` as for the geometry.
    explicit KelSceneModel(const KelModelDoc& doc, bool sortByFacing = true);

    const KelModelDoc& doc;
    bool hasBox = false;
    KelVector boxMin;
    KelVector boxMax;
    KelSceneGeometry geometry;
    std::unique_ptr<KelSphereTree> tree;
};
