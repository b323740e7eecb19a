/*
 * Computes sums, differences, products and lengths without changing the arguments. The functions
 * that give a vector build it through Vec, and Length rests on Dot.
 */
#pragma once
// Small vector helpers for the structural objects, written on the fields of KelVector.

#include <cmath>

#include "kelvector.h"

namespace kelvec {

inline KelVector Vec(double x, double y, double z) {
    KelVector v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
inline KelVector Add(const KelVector& a, const KelVector& b) {
    return Vec(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline KelVector Sub(const KelVector& a, const KelVector& b) {
    return Vec(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline KelVector Scale(double s, const KelVector& a) {
    return Vec(s * a.x, s * a.y, s * a.z);
}
inline double Dot(const KelVector& a, const KelVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed, so swapping a and b flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1).
inline KelVector Cross(const KelVector& a, const KelVector& b) {
    return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// The squares overflow to infinity for components beyond about 1e154.
inline double Length(const KelVector& a) {
    return std::sqrt(Dot(a, a));
}

} // namespace kelvec
