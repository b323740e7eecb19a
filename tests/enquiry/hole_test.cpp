#include <gtest/gtest.h>

#include <memory>

#include "kelglarcedge.h"
#include "kelglloop.h"
#include "kelholetext.h"

namespace {

// A free-standing hole loop, as the pick returns one: it owns its edges, and each edge its
// vertices.
class Hole {
public:
    Hole& Straight(KelVector a, KelVector b) {
        auto* e = new KelGLEdge(new KelGLVertex(a), new KelGLVertex(b));
        e->TakeVertices();
        loop_->AddEdge(e, true);
        return *this;
    }
    Hole& Arc(KelVector a, KelVector b, KelVector centre, double r) {
        auto* s = new KelGLVertex(a);
        auto* e = new KelGLArcEdge(s, a == b ? s : new KelGLVertex(b), centre, {0, 0, 1}, r);
        e->TakeVertices();
        loop_->AddEdge(e, true);
        return *this;
    }
    // A rectangle of straight edges w x h.
    Hole& Rectangle(double w, double h) {
        return Straight({0, 0, 0}, {w, 0, 0})
            .Straight({w, 0, 0}, {w, h, 0})
            .Straight({w, h, 0}, {0, h, 0})
            .Straight({0, h, 0}, {0, 0, 0});
    }
    std::string Text(const KelLengthUnits& units = {false, 16}) const {
        return KelDescribeHole(*loop_, units);
    }

private:
    std::unique_ptr<KelGLLoop> loop_ = std::make_unique<KelGLLoop>(true);
};

TEST(HoleText, NamesRoundHolesSlotsAndSquares) {
    EXPECT_EQ(Hole().Arc({11, 0, 0}, {11, 0, 0}, {0, 0, 0}, 11).Text(),
              "Round 22.00 diameter hole");
    // A slot: two straight sides 40 long and round ends of radius 11.
    EXPECT_EQ(Hole()
                  .Straight({0, -11, 0}, {40, -11, 0})
                  .Arc({40, -11, 0}, {40, 11, 0}, {40, 0, 0}, 11)
                  .Straight({40, 11, 0}, {0, 11, 0})
                  .Arc({0, 11, 0}, {0, -11, 0}, {0, 0, 0}, 11)
                  .Text(),
              "Round 40.00x22.00 slot");
    // The first arc and the first straight edge decide, whichever comes first.
    EXPECT_EQ(Hole()
                  .Arc({0, 11, 0}, {0, -11, 0}, {0, 0, 0}, 11)
                  .Straight({0, -11, 0}, {40, -11, 0})
                  .Arc({40, -11, 0}, {40, 11, 0}, {40, 0, 0}, 11)
                  .Straight({40, 11, 0}, {0, 11, 0})
                  .Text(),
              "Round 40.00x22.00 slot");
    EXPECT_EQ(Hole().Rectangle(60, 40).Text(), "Square 60.00x40.00 slot");
    EXPECT_EQ(Hole().Rectangle(40, 60).Text(), "Square 60.00x40.00 slot");
    EXPECT_EQ(Hole().Rectangle(50, 50).Text(), "Square 50.00 hole");
    // Sides within 0.1 of each other count as one length.
    EXPECT_EQ(Hole().Rectangle(50, 50.05).Text(), "Square 50.00 hole");
    EXPECT_EQ(Hole().Rectangle(50, 50.3).Text(), "Square 50.30x50.00 slot");
    // In an imperial model the sizes are in feet and inches.
    EXPECT_EQ(Hole().Arc({12.7, 0, 0}, {12.7, 0, 0}, {0, 0, 0}, 12.7).Text({true, 16}),
              "Round 1\" diameter hole");
}

TEST(HoleText, AnythingElseIsUnknown) {
    const std::string unknown = "Unknown hole";
    // Three straight sides.
    EXPECT_EQ(Hole()
                  .Straight({0, 0, 0}, {10, 0, 0})
                  .Straight({10, 0, 0}, {0, 10, 0})
                  .Straight({0, 10, 0}, {0, 0, 0})
                  .Text(),
              unknown);
    // Four sides of three lengths.
    EXPECT_EQ(Hole()
                  .Straight({0, 0, 0}, {10, 0, 0})
                  .Straight({10, 0, 0}, {10, 20, 0})
                  .Straight({10, 20, 0}, {0, 30, 0})
                  .Straight({0, 30, 0}, {0, 0, 0})
                  .Text(),
              unknown);
    // One arc and three straight sides.
    EXPECT_EQ(Hole()
                  .Straight({0, 0, 0}, {10, 0, 0})
                  .Arc({10, 0, 0}, {10, 10, 0}, {10, 5, 0}, 5)
                  .Straight({10, 10, 0}, {0, 10, 0})
                  .Straight({0, 10, 0}, {0, 0, 0})
                  .Text(),
              unknown);
    // A loop of one straight edge has no diameter.
    EXPECT_EQ(Hole().Straight({0, 0, 0}, {10, 0, 0}).Text(), unknown);
    EXPECT_EQ(Hole().Text(), unknown);
}

} // namespace
