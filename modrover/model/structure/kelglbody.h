#pragma once
// A displayable steel object: a shared solid placed in the model by a 4x4 matrix, with display
// mode, colour and highlight.

#include "kelvector.h"

class KelGLEntity;
class KelGLSolid;

class KelGLBody {
public:
    KelGLBody() = default;
    virtual ~KelGLBody() = default;
    KelGLBody(const KelGLBody&) = delete;
    KelGLBody& operator=(const KelGLBody&) = delete;

    virtual bool IsMember() const { return false; }
    virtual bool IsCleat() const { return false; }
    virtual bool IsPlate() const { return false; }
    virtual bool IsBoltGroup() const { return false; }
    virtual bool IsWeld() const { return false; }
    virtual bool IsCurve() const { return false; }

    // The body's world box; returns whether the body counts when the view is fitted.
    virtual bool GetExtents(KelVector& min, KelVector& max);
    // A ray (world coordinates, unit direction) against the body. On a hit, `hit` is the world
    // point and `entity` (may stay null) a new picked object that the caller owns.
    virtual bool Pick(const KelVector& origin, const KelVector& direction, int pickType,
                      double tolerance, KelVector& hit, KelGLEntity*& entity);

    virtual void SetDisplayMode(int mode) { displayMode_ = mode; }
    virtual int GetDisplayMode() const { return displayMode_; }
    virtual void GetColour(float& r, float& g, float& b) const;
    virtual void SetColour(float r, float g, float b);
    // A hidden body that gets highlighted is shown with edges and faces.
    virtual void SetHighlight(bool flag);
    bool GetHighlight() const { return highlight_; }

    // Placement: OpenGL column-major matrix (X axis, Y axis, Z axis, origin).
    const float* Placement() const { return placement_; }
    void SetPlacement(const KelVector& origin, const KelVector& x, const KelVector& y,
                      const KelVector& z);
    KelVector Origin() const { return Column(3); }
    KelVector AxisX() const { return Column(0); }
    KelVector AxisY() const { return Column(1); }
    KelVector AxisZ() const { return Column(2); }
    // Local point to world.
    KelVector ToWorld(const KelVector& local) const;

    KelGLSolid* Solid() const { return solid_; }
    void SetSolid(KelGLSolid* solid) { solid_ = solid; }

    // Valid once GetExtents has run.
    const KelVector& WorldCentre() const { return worldCentre_; }
    float BoundingRadius() const { return radius_; }

protected:
    KelVector Column(int i) const;
    // The sphere test of picking.
    bool MayHit(const KelVector& origin, const KelVector& direction) const;

    KelVector worldCentre_;
    float radius_ = 0.0f;
    int displayMode_ = 2;
    float placement_[16] = {};
    float colour_[3] = {1.0f, 1.0f, 1.0f};
    bool highlight_ = false;
    KelGLSolid* solid_ = nullptr;
};

// Grows the box (min, max) by the extents of a body that has any; `any` tells whether the box
// holds something yet and becomes true once it does.
void KelTakeExtents(KelGLBody& body, bool& any, KelVector& min, KelVector& max);
