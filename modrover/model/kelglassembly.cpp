/*
 * Looks up an assembly's bodies by pointer and passes highlighting and extents queries on to them,
 * walking two separate lists, the members first and then the fittings.
 */
#include "kelglassembly.h"

#include <algorithm>

#include "kelglmember.h"
#include "kelpaths.h"
#include "modeldoc.h"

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
    bool any = false;
    auto take = [&](KelGLBody* b) {
        KelVector a, c;
        if (!b->GetExtents(a, c))
            return;
        // The first body that has extents sets both corners, so min and max need no starting value
        // from the caller. When no body has extents, both are left as they were passed in and the
        // result is false, so callers must test it first.
        if (!any) {
            min = a;
            max = a;
            any = true;
        }
        for (const KelVector& p : {a, c}) {
            min.x = std::min(min.x, p.x);
            min.y = std::min(min.y, p.y);
            min.z = std::min(min.z, p.z);
            max.x = std::max(max.x, p.x);
            max.y = std::max(max.y, p.y);
            max.z = std::max(max.z, p.z);
        }
    };
    for (KelGLMember* m : members_)
        take(m);
    for (KelGLBody* f : fittings_)
        take(f);
    return any;
}

bool KelGLAssembly::DrawingExists(const KelModelDoc& doc, std::string& path) const {
    path = doc.DrawingPath("ass", name_);
    return KelCanOpen(path);
}
