#pragma once
// A 3 x 3 matrix of doubles, row-major, used for the camera's rotations.

#include "kelvector.h"

struct KelMatrix3 {
    double m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

    void Clear();
    // Component i of the result is row i . v.
    KelVector Multiply(const KelVector& v) const;
    // The rotation by angle radians about axis (right-hand rule). The axis is divided by its
    // length; a zero axis gives the identity.
    void SetRotation(double radians, const KelVector& axis);
    static KelMatrix3 Rotation(double radians, const KelVector& axis) {
        KelMatrix3 r;
        r.SetRotation(radians, axis);
        return r;
    }
    double At(int row, int col) const { return m[row * 3 + col]; }
};
