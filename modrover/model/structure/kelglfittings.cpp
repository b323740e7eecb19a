/*
 * Reads the mark texts of plates and cleats, finds their drawings, and measures and picks bolt
 * groups. The texts come from the shared solid, so bodies with the same solid give the same texts.
 * A bolt group keeps a single bolt solid and repeats it by arithmetic: GetExtents stretches that
 * bolt's box over the pattern and stores the centre and radius, which Pick needs for its first
 * rejection before it tries the bolts one by one.
 */
#include "kelglfittings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keldrawinglocator.h"
#include "kelglmark.h"
#include "kelpaths.h"
#include "kelvecops.h"

using namespace kelvec;

namespace {

const KelGLMark* MarkOf(const KelGLBody& body) {
    const KelGLSolid* s = body.Solid();
    // The IsMark test must come first, since the static_cast itself checks nothing and a bolt
    // solid has none of these texts.
    return s && s->IsMark() ? static_cast<const KelGLMark*>(s) : nullptr;
}

} // namespace

std::string KelMarkText(const KelGLBody& body) {
    const KelGLMark* m = MarkOf(body);
    return m ? m->mark : std::string();
}

std::string KelStocksizeText(const KelGLBody& body) {
    const KelGLMark* m = MarkOf(body);
    return m ? m->stocksize : std::string();
}

std::string KelGradeText(const KelGLBody& body) {
    const KelGLMark* m = MarkOf(body);
    return m ? m->grade : std::string();
}

std::string KelGLPlate::GetMark() const {
    return KelMarkText(*this);
}
std::string KelGLPlate::GetStocksize() const {
    return KelStocksizeText(*this);
}
std::string KelGLPlate::GetGrade() const {
    return KelGradeText(*this);
}
std::string KelGLCleat::GetMark() const {
    return KelMarkText(*this);
}
std::string KelGLCleat::GetStocksize() const {
    return KelStocksizeText(*this);
}
std::string KelGLCleat::GetGrade() const {
    return KelGradeText(*this);
}

bool KelGLPlate::FittingDrawingExists(const KelDrawingLocator& drawings, std::string& path) const {
    // The path is set before the test, so the caller has it even when the drawing can't be opened.
    // Without a mark solid the name part is empty.
    path = drawings.DrawingPath("fit", GetMark());
    return KelCanOpen(path);
}

bool KelGLCleat::FittingDrawingExists(const KelDrawingLocator& drawings, std::string& path) const {
    path = drawings.DrawingPath("fit", GetMark());
    return KelCanOpen(path);
}

bool KelGLBoltGroup::GetExtents(KelVector& min, KelVector& max) {
    if (!solid_)
        return false;
    KelVector lo, hi;
    solid_->GetBox(lo, hi);
    if (numberX > 1 || numberY > 1) {
        // Offset from the first bolt to the last: 3 bolts at pitch 70 give 140, so a bolt box from
        // -10 to 10 grows to -10 to 150. The min and max below also cover negative pitches, where
        // -70 gives -150 to 10.
        const KelVector e = Vec((numberX - 1) * static_cast<double>(pitchX),
                                (numberY - 1) * static_cast<double>(pitchY), 0.0);
        lo = Vec(std::min(lo.x, lo.x + e.x), std::min(lo.y, lo.y + e.y), lo.z);
        hi = Vec(std::max(hi.x, hi.x + e.x), std::max(hi.y, hi.y + e.y), hi.z);
    }
    // Centre and radius describe the whole pattern, not one bolt, so that MayHit doesn't reject
    // rays aimed at the outer bolts.
    radius_ = static_cast<float>(Length(Sub(hi, lo)) / 2.0);
    worldCentre_ = ToWorld(Scale(0.5, Add(lo, hi)));
    // The two corners as mapped; callers take both into both ends of a box.
    min = ToWorld(lo);
    max = ToWorld(hi);
    if (displayMode_ == 0)
        return false;
    return radius_ > 0.1f;
}

KelVector KelGLBoltGroup::BoltOrigin(int i, int j) const {
    return Add(Origin(), Add(Scale(i * static_cast<double>(pitchX), AxisX()),
                             Scale(j * static_cast<double>(pitchY), AxisY())));
}

bool KelGLBoltGroup::Pick(const KelVector& origin, const KelVector& direction, int pickType,
                          double tolerance, KelVector& hit, KelGLEntity*& entity) {
    entity = nullptr;
    if (displayMode_ == 0 || !solid_)
        return false;
    if (!MayHit(origin, direction))
        return false;
    const KelVector o = Origin(), x = AxisX(), y = AxisY(), z = AxisZ();
    const KelVector lq = Vec(Dot(direction, x), Dot(direction, y), Dot(direction, z));
    // A group may hold thousands of bolts: a bolt whose bounding sphere the ray passes by (with
    // the slack of the group's own test and the pick tolerance) is not tested face by face.
    KelVector boxLo, boxHi;
    solid_->GetBox(boxLo, boxHi);
    const KelVector boltCentre = Scale(0.5, Add(boxLo, boxHi));
    const double reach = Length(Sub(boxHi, boxLo)) / 2.0 + 1.0 + std::fabs(tolerance);
    const double qq = Dot(lq, lq);
    auto passesBy = [&](const KelVector& lo) {
        // With a zero direction no distance can be worked out, so the bolt goes on to the full
        // test.
        if (!(qq > 0.0))
            return false;
        const KelVector v = Sub(boltCentre, lo);
        const double c = Dot(v, lq);
        // Dividing by qq keeps the distance right when the float axes leave lq slightly off unit
        // length.
        return Dot(v, v) - c * c / qq > reach * reach;
    };
    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    KelVector bestHit, bestOrigin;
    KelGLEntity* bestEntity = nullptr;
    for (int i = 0; i < numberX; ++i) {
        for (int j = 0; j < numberY; ++j) {
            const KelVector bo = Add(o, Add(Scale(i * static_cast<double>(pitchX), x),
                                            Scale(j * static_cast<double>(pitchY), y)));
            // The ray origin is taken relative to this bolt, because the solid knows only the bolt
            // at its own local origin.
            const KelVector d = Sub(origin, bo);
            const KelVector lo = Vec(Dot(d, x), Dot(d, y), Dot(d, z));
            if (passesBy(lo))
                continue;
            KelVector h;
            KelGLEntity* picked = nullptr;
            if (!solid_->Pick(lo, lq, pickType, tolerance, displayMode_, h, picked))
                continue;
            const double dist = Length(Sub(h, lo));
            // On equal distances the earlier bolt stays. The loser's entity is deleted here, so
            // just one is left for the caller to own.
            if (!found || dist < best) {
                delete bestEntity;
                found = true;
                best = dist;
                bestHit = h;
                bestOrigin = bo;
                bestEntity = picked;
            } else {
                delete picked;
            }
        }
    }
    if (!found)
        return false;
    // ToWorld would add the group's origin and put the hit on bolt (0, 0), so the winning bolt's
    // origin is used instead.
    hit = Add(bestOrigin, Add(Scale(bestHit.x, x), Add(Scale(bestHit.y, y), Scale(bestHit.z, z))));
    if (bestEntity)
        bestEntity->Transform(bestOrigin, x, y, z);
    entity = bestEntity;
    return true;
}
