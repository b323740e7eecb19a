/*
 * Treats two lists of borrowed body pointers as one object, handing highlighting and extents on to
 * each body, so the bodies must outlive the assembly.
 */
#include "kelglassembly.h"

#include <algorithm>

#include "keldrawinglocator.h"
#include "kelglmember.h"
#include "kelpaths.h"

bool KelGLAssembly::ContainsMember(const KelGLBody* body) const {
    return std::find(members_.begin(), members_.end(), body) != members_.end();
}

bool KelGLAssembly::ContainsFitting(const KelGLBody* body) const {
    return std::find(fittings_.begin(), fittings_.end(), body) != fittings_.end();
}

void KelGLAssembly::SetHighlight(bool flag) {
    for (KelGLMember* m : members_)
        m->SetHighlight(flag);
    for (KelGLBody* f : fittings_)
        f->SetHighlight(flag);
}

bool KelGLAssembly::GetExtents(KelVector& min, KelVector& max) {
    // Shared by both loops, so the fittings extend the members' box instead of restarting it; min
    // and max stay untouched when it ends false.
    bool any = false;
    for (KelGLMember* m : members_)
        KelTakeExtents(*m, any, min, max);
    for (KelGLBody* f : fittings_)
        KelTakeExtents(*f, any, min, max);
    return any;
}

bool KelGLAssembly::DrawingExists(const KelDrawingLocator& drawings, std::string& path) const {
    path = drawings.DrawingPath("ass", name_);
    return KelCanOpen(path);
}
