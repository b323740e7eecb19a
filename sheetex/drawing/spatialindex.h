#pragma once
// Where the entities of a drawing lie: a stack of grids over their boxes, so that a drawing pass
// or a pick looks at what is near instead of walking every entity.
//
// Each grid has square cells twice as large as the one below; an entity goes into one cell of the
// lowest grid whose cells are at least as large as its box, the cell holding its lower-left
// corner. A query then looks, on every grid, at the cells whose entities can reach the query box.
// The top grid is one cell that takes whatever is larger, and boxes that are not numbers. The
// grids cover most of the drawing (stray entities far off go into the edge cells), are built in
// one pass into a flat array of records, and changes after building (entities appended, moved or
// removed) go to a short list of extra records that every query reads; when that list grows long
// the owner builds the index again.
//
//     TSpatialIndex index(drawing.Entities);
//     std::vector<TDrawObj*> near;
//     index.Query({0, 0, 100, 100}, near);   // in list order

#include "drawing.h"

#include <cstdint>
#include <vector>

class TSpatialIndex {
public:
    // Indexes the entities of the list, in its order, by their reach boxes.
    explicit TSpatialIndex(const TDLList<TDrawObj>& entities);

    // The entity was appended at the end of the list.
    void Append(TDrawObj* entity);
    // The entity left the list; its reach box is still the one it was indexed with. False when
    // the index does not hold it there.
    bool Remove(const TDrawObj* entity);
    // The entity's reach box was before and is now its current one. False when the index does
    // not hold it at before.
    bool Moved(const TDrawObj* entity, const TBox& before);

    // The entities whose reach box meets the box (edges included), in list order. A side of
    // either box that is not a number limits nothing, as in the drawing pass's culling.
    void Query(const TBox& box, std::vector<TDrawObj*>& out);
    // True when the box takes in the reach of every indexed entity: walking the list is then as
    // quick as any query.
    bool Covers(const TBox& box) const;
    // The box Covers compares with for an index of these entities just built, found by walking
    // them without building one.
    static TBox CoverOf(const TDLList<TDrawObj>& entities);
    // True when the box takes in the cover.
    static bool Takes(const TBox& box, const TBox& cover);
    // True when so much changed since building that building again would pay.
    bool Worn() const;
    // Entities indexed.
    std::size_t Count() const { return live_; }

private:
    // A reach box widened outward to floats, and the entity's place in the list.
    struct TRecord {
        float xmin, ymin, xmax, ymax;
        std::uint32_t order;
    };
    struct TGrid {
        double cell; // cell size; infinite for the top grid
        int nx, ny;
        std::uint32_t first; // the grid's first cell in cellStart_
    };

    static TRecord RecordOf(const TBox& box, std::uint32_t order);
    static bool Meets(const TRecord& record, const TBox& box);
    void MakeGrids(const TDLList<TDrawObj>& entities);
    // The cell (index into cellStart_) of a record.
    std::uint32_t CellOf(const TRecord& record) const;
    // The record of the entity at box, in the extras or its cell; nullptr when not there.
    TRecord* Find(const TDrawObj* entity, const TBox& box);
    static void TakeInCover(TBox& cover, const TRecord& record);
    // Puts the hits of a query into list order.
    void SortHits();

    double originX_ = 0.0;
    double originY_ = 0.0;
    std::vector<TGrid> grids_;
    std::vector<std::uint32_t> cellStart_; // one more than there are cells
    std::vector<TRecord> records_;         // by cell
    std::vector<TRecord> extras_;          // appended or moved since building
    std::vector<TDrawObj*> byOrder_;       // nullptr once removed
    TBox covered_;                         // union of every record's box
    std::size_t live_ = 0;
    std::size_t built_ = 0;
    // Scratch of a query.
    std::vector<std::uint32_t> hits_;
    std::vector<std::uint32_t> edge_;   // records near the query's edges, to look at closely
    std::vector<std::uint32_t> sorted_; // the other half of a sort by digits
    std::vector<std::uint64_t> marks_;
};
