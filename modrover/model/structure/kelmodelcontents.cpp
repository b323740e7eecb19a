/*
 * Frees or exchanges the whole content of a model, held as raw owning pointers in vectors plus one
 * grid. An owning list added to the class must be handled in both DeleteContents and SwapContents,
 * or it leaks or stays behind in a swap.
 */
#include "kelmodelcontents.h"

#include <utility>

#include "kelattriblist.h"
#include "kelglassembly.h"
#include "kelglclash.h"
#include "kelglgrid.h"
#include "kelglmember.h"
#include "kelglsolid.h"
#include "kelviewparams.h"

KelModelContents::~KelModelContents() {
    DeleteContents();
}

void KelModelContents::DeleteContents() {
    auto clear = [](auto& list) {
        for (auto* p : list)
            delete p;
        list.clear();
    };
    clear(assemblies);
    clear(curves);
    clear(bodies);
    clear(solids);
    clear(attribLists);
    clear(viewRecords);
    clear(clashes);
    delete grid;
    // With the grid null and the lists empty, DeleteContents can run again, as the destructor does
    // after an explicit call, without freeing anything twice.
    grid = nullptr;
    firstFittingIndex = -1;
}

void KelModelContents::SwapContents(KelModelContents& other) {
    std::swap(version, other.version);
    bodies.swap(other.bodies);
    curves.swap(other.curves);
    assemblies.swap(other.assemblies);
    solids.swap(other.solids);
    attribLists.swap(other.attribLists);
    std::swap(grid, other.grid);
    clashes.swap(other.clashes);
    viewRecords.swap(other.viewRecords);
    std::swap(imperial, other.imperial);
    std::swap(inchFraction, other.inchFraction);
    drawingFolder.swap(other.drawingFolder);
    shaftPrefix.swap(other.shaftPrefix);
    std::swap(firstFittingIndex, other.firstFittingIndex);
    std::swap(groundElevation, other.groundElevation);
}
