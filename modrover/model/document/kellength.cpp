#include "kellength.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "kelmodelcontents.h"

namespace {
constexpr double kInchesPerMillimetre = 0.03937007874015748;

// Nearest integer, halves away from zero.
double Nearest(double v) {
    return std::round(v);
}

// The denominator as a whole number, at least 1 and small enough for the fraction arithmetic.
double WholeDenominator(double d) {
    if (!(d >= 1.0))
        return 1.0;
    return std::min(std::trunc(d), 1048576.0);
}

std::string Whole(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
}

// The largest power of two that divides both (whole, non-zero) numbers.
double CommonPowerOfTwo(double a, double b) {
    double p = 1.0;
    a = std::fabs(a);
    b = std::fabs(b);
    while (std::fmod(a, 2.0 * p) == 0.0 && std::fmod(b, 2.0 * p) == 0.0)
        p *= 2.0;
    return p;
}

// The value printed with six decimals and read back, as the imperial conversion starts.
double SixDecimals(double v) {
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    double back = v;
    std::from_chars(buffer, r.ptr, back);
    return back;
}

std::string Imperial(double millimetres, double denominator) {
    double v = SixDecimals(millimetres) * kInchesPerMillimetre;
    const double t = std::trunc(v);
    v = t + Nearest((v - t) * denominator) / denominator;

    std::string text;
    const double feet = std::trunc(v / 12.0);
    if (feet != 0.0) {
        text = Whole(feet) + "'";
        v -= 12.0 * feet;
        if (feet < 0.0)
            v = std::fabs(v);
    }
    const double whole = std::trunc(v);
    double f = v;
    bool inches = false;
    if (whole != 0.0) {
        text += Whole(whole);
        inches = true;
        f = v - whole;
        if (whole < 0.0)
            f = std::fabs(f);
    }
    const double n = Nearest(f * denominator);
    if (n == 0.0 && text.empty()) {
        text = "0";
        inches = true;
    }
    if (n != 0.0) {
        const double p = CommonPowerOfTwo(n, denominator);
        if (!text.empty())
            text += ' ';
        text += Whole(n / p) + "/" + Whole(denominator / p) + "\"";
    } else if (inches) {
        text += '"';
    }
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

// The decimal number at the start of the text after blanks, with an optional sign; 0 when there
// is none. False when it is too large to hold.
bool LeadingNumber(std::string_view s, double& value) {
    s = TrimLeft(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    value = 0.0;
    // Only digits and a point may begin the number: no "inf", "nan" or hexadecimal.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.'))
        return true;
    const auto r =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        return false;
    if (r.ec != std::errc())
        value = 0.0;
    if (negative)
        value = -value;
    return std::isfinite(value);
}

// The integer at the start of the text after blanks, with an optional sign; 0 when there is none.
bool LeadingInteger(std::string_view s, double& value) {
    s = TrimLeft(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long n = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (r.ec == std::errc::result_out_of_range)
        return false;
    value = r.ec == std::errc() ? static_cast<double>(n) : 0.0;
    if (negative)
        value = -value;
    return true;
}
} // namespace

KelLengthUnits KelUnitsOf(const KelModelContents& model) {
    return {model.imperial, model.inchFraction};
}

std::string FormatLength(double millimetres, const KelLengthUnits& units) {
    if (!units.imperial || !std::isfinite(millimetres)) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.2f", millimetres);
        return buffer;
    }
    return Imperial(millimetres, WholeDenominator(units.denominator));
}

std::optional<double> ParseLength(std::string_view text, const KelLengthUnits& units) {
    if (text.empty())
        return std::nullopt;
    if (!units.imperial) {
        double mm = 0.0;
        if (!LeadingNumber(text, mm))
            return std::nullopt;
        return mm;
    }
    std::string s(text);
    bool negative = false;
    if (s.front() == '-') {
        s.front() = ' ';
        negative = true;
    }
    std::string_view rest = TrimLeft(s);
    double feet = 0.0, inches = 0.0;
    if (const std::size_t apostrophe = rest.find('\''); apostrophe != std::string_view::npos) {
        if (!LeadingInteger(rest.substr(0, apostrophe), feet))
            return std::nullopt;
        rest = rest.substr(apostrophe + 1);
    }
    if (!LeadingNumber(rest, inches))
        return std::nullopt;
    double mm = (inches + 12.0 * feet) * 25.4;
    if (!std::isfinite(mm))
        return std::nullopt;
    return negative ? -mm : mm;
}
