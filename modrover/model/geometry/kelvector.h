#pragma once
// Double 3D vectors, the value type of every model coordinate, direction and normal.

#include <algorithm>

namespace kel {
// Pi as the geometry computes it everywhere.
double Pi();
double DegreesFromRadians(double radians);
} // namespace kel

struct KelVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    KelVector() = default;
    KelVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void Clear() { x = y = z = 0.0; }
    void Set(double x_, double y_, double z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    double Length() const;
    void Negate() {
        x = -x;
        y = -y;
        z = -z;
    }
    void Add(const KelVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    // Divides by the length when it is above 0.001; shorter vectors are left as they are.
    void Normalise();
    KelVector Normalised() const {
        KelVector v = *this;
        v.Normalise();
        return v;
    }
    bool IsFinite() const;

    static KelVector Scale(double s, const KelVector& v) { return {s * v.x, s * v.y, s * v.z}; }
    static KelVector Cross(const KelVector& a, const KelVector& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static double Dot(const KelVector& a, const KelVector& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // The angle between a and b in degrees, negative when (n x a) . b < 0. A zero-length a or b
    // gives 0.
    static double SignedAngle(const KelVector& n, const KelVector& a, const KelVector& b);

    KelVector operator-() const { return {-x, -y, -z}; }
    KelVector& operator+=(const KelVector& v) {
        Add(v);
        return *this;
    }
    KelVector& operator-=(const KelVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    friend KelVector operator+(const KelVector& a, const KelVector& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend KelVector operator-(const KelVector& a, const KelVector& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend KelVector operator*(double s, const KelVector& v) { return Scale(s, v); }
    friend KelVector operator*(const KelVector& v, double s) { return Scale(s, v); }
    friend KelVector operator/(const KelVector& v, double s) { return {v.x / s, v.y / s, v.z / s}; }
    friend bool operator==(const KelVector&, const KelVector&) = default;
};

// acos of the cosine given as a ratio, clamped to [-1, 1]; a zero or invalid denominator gives 0.
double KelAcosClamped(double numerator, double denominator);

// A box that takes in points one at a time; the first point sets both corners, and a box that
// took none has both at the origin.
struct KelPointBox {
    KelVector min;
    KelVector max;
    bool empty = true;

    void Take(const KelVector& p) {
        if (empty) {
            min = max = p;
            empty = false;
            return;
        }
        min.Set(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max.Set(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
};
