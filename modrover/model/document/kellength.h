#pragma once
// Lengths in the document's units. Inside the model every length is in millimetres; a metric
// model shows them with two decimals, an imperial one as feet, inches and a reduced fraction of
// the model's denominator (16 gives sixteenths).

#include <optional>
#include <string>
#include <string_view>

class KelModelContents;

struct KelLengthUnits {
    bool imperial = false;
    // The fraction denominator of an imperial model; below 1 it counts as 1 (whole inches).
    double denominator = 16.0;
};

KelLengthUnits KelUnitsOf(const KelModelContents& model);

// "1000.00" in a metric model; 3'3 3/8" (1000 mm) in an imperial one with denominator 16.
std::string FormatLength(double millimetres, const KelLengthUnits& units);

// Reads a length typed in the document's units. Metric: the number at the start of the text (none
// gives 0). Imperial: optional feet up to an apostrophe, then the inch number (fractions are not
// read, so 3'3 3/8 reads as 3 feet 3 inches). Empty text, and a number beyond what a double
// holds, fail.
std::optional<double> ParseLength(std::string_view text, const KelLengthUnits& units);
