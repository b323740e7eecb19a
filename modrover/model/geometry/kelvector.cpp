/*
 * Measures vectors and the angles between them. SignedAngle takes the size of its angle from
 * KelAcosClamped and the sign from a triple product.
 */
#include "kelvector.h"

#include <cmath>

namespace kel {
double Pi() {
    static const double pi = std::acos(-1.0);
    return pi;
}
double DegreesFromRadians(double radians) {
    return radians * 180.0 / Pi();
}
} // namespace kel

double KelVector::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void KelVector::Normalise() {
    const double len = Length();
    // A NaN length fails this test too, so such a vector stays unchanged.
    if (len > 0.001) {
        x /= len;
        y /= len;
        z /= len;
    }
}

bool KelVector::IsFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

double KelAcosClamped(double numerator, double denominator) {
    if (!(denominator != 0.0) || !std::isfinite(denominator))
        return 0.0;
    double c = numerator / denominator;
    if (std::isnan(c))
        return 0.0;
    // Rounding can push the ratio of parallel vectors just past 1, where acos would give NaN.
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    return std::acos(c);
}

double KelVector::SignedAngle(const KelVector& n, const KelVector& a, const KelVector& b) {
    const double angle =
        kel::DegreesFromRadians(KelAcosClamped(Dot(a, b), a.Length() * b.Length()));
    // With n = (0, 0, 1), a = (1, 0, 0) and b = (0, -1, 0), n x a is (0, 1, 0), the product is -1
    // and the result -90.
    return Dot(Cross(n, a), b) < 0.0 ? -angle : angle;
}
