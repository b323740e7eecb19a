/*
 * Builds the bytes of a model in memory, so a test can hand them straight to the reader. Calls
 * append to one shared writer and return the object, so they chain, and the order of the calls is
 * the order of the records. A call such as Member or Cleat writes the head of a body; the geometry
 * calls after it supply its shape. Nothing is checked or completed here: End has to come last to
 * write the closing tag before Bytes is read.
 */
#pragma once
// Hand-made MRV files for tests: a header and records written field by field.

#include <string>

#include "modeldoc.h"
#include "mrvbytes.h"

class MrvFile {
public:
    // The version is written to the header and also kept, because it decides whether later records
    // carry a grade: version 1 leaves the string out, version 2 and up write it.
    explicit MrvFile(int version = 4) : version_(version) {
        out.Int32(version);
        out.Int16(0);
        out.Double(16.0);
    }

    // "B", "M" and the member's fields (grade from version 2).
    MrvFile& Member(int number, const std::string& mark, const std::string& stocksize = "UB",
                    const std::string& grade = "S355") {
        out.Tag('B');
        out.Tag('M');
        out.Int32(number);
        out.String(stocksize);
        out.String(mark);
        if (version_ >= 2)
            out.String(grade);
        return *this;
    }
    MrvFile& Cleat(int joint, int memberRef, const std::string& mark) {
        out.Tag('B');
        out.Tag('C');
        out.Int32(joint);
        out.Int32(memberRef);
        out.String("L100");
        out.String(mark);
        if (version_ >= 2)
            out.String("S275");
        return *this;
    }
    // The mark comes before the size here, the reverse of Member and Cleat.
    MrvFile& Plate(int joint, int memberRef, const std::string& mark) {
        out.Tag('B');
        out.Tag('P');
        out.Int32(joint);
        out.Int32(memberRef);
        out.String(mark);
        out.String("PL10");
        if (version_ >= 2)
            out.String("S275");
        out.Float(200.0);
        return *this;
    }
    // The grade is written whatever the version, unlike in the other bodies that have one.
    MrvFile& BoltGroup(int joint, int memberRef, double diameter, double grip, double length,
                       const std::string& grade = "8.8") {
        out.Tag('B');
        out.Tag('B');
        out.Int32(joint);
        out.Int32(memberRef);
        out.Float(diameter);
        out.Float(grip);
        out.Float(length);
        out.String(grade);
        out.String("HSFG");
        out.String("");
        out.Int16(2);
        out.Int16(1);
        out.Float(70.0);
        out.Float(0.0);
        return *this;
    }
    MrvFile& Weld(int joint, int memberRef) {
        out.Tag('B');
        out.Tag('W');
        out.Int32(joint);
        out.Int32(memberRef);
        out.String("6 FW");
        out.Float(6.0);
        return *this;
    }
    // A unit square face: four vertices, four edges, one face with one loop.
    MrvFile& SquareGeometry() {
        const double p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& v : p) {
            out.Tag('V');
            out.Double(v[0]);
            out.Double(v[1]);
            out.Double(0.0);
        }
        // Vertices are numbered from 1 and the modulo closes the ring: i = 0 gives edge 1 to 2, i
        // = 3 gives edge 4 to 1.
        for (int i = 0; i < 4; ++i)
            Straight(i + 1, (i + 1) % 4 + 1);
        out.Tag('P');
        out.Float(0.0);
        out.Float(0.0);
        out.Float(1.0);
        return Loop({1, 2, 3, 4});
    }
    MrvFile& Straight(int start, int end) {
        out.Tag('S');
        out.Int16(static_cast<std::int16_t>(start));
        out.Int16(static_cast<std::int16_t>(end));
        return *this;
    }
    // Entries are edge numbers from 1, since the 0 written after them ends the list.
    MrvFile& Loop(std::initializer_list<int> entries) {
        out.Tag('L');
        for (int e : entries)
            out.Int16(static_cast<std::int16_t>(e));
        out.Int16(0);
        return *this;
    }
    // The list of member numbers ends at -1, so -1 cannot be an entry.
    MrvFile& Assembly(const std::string& name, std::initializer_list<int> members) {
        out.Tag('a');
        out.String(name);
        for (int m : members)
            out.Int32(m);
        out.Int32(-1);
        return *this;
    }
    MrvFile& End() {
        out.Tag('F');
        return *this;
    }
    const std::string& Bytes() const { return out.Bytes(); }

    // Public so that tests can add records that have no method here, such as the 'A' attributes,
    // between the chained calls.
    MrvByteWriter out;

private:
    int version_;
};
