// The grids of entity boxes behind the drawing pass and picking.
#include "spatialindex.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr std::uint32_t Removed = std::numeric_limits<std::uint32_t>::max();
constexpr int MaxGrids = 40;

// The float at or below the value (at or above for Up); out-of-range values go to the largest
// float or to infinity, NaN stays NaN.
float Down(double v) {
    if (v != v)
        return std::numeric_limits<float>::quiet_NaN();
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float Up(double v) {
    if (v != v)
        return std::numeric_limits<float>::quiet_NaN();
    if (v > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX)
        return -FLT_MAX;
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// floor((v - origin) / cell) kept within [low, high]; v is a number.
int CellNumber(double v, double origin, double cell, int low, int high) {
    const double t = std::floor((v - origin) / cell);
    if (!(t > low))
        return low;
    if (t > high)
        return high;
    return static_cast<int>(t);
}

// The value at the fraction of a sorted sample.
double Quantile(std::vector<double>& sample, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sample.size() - 1));
    std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(at),
                     sample.end());
    return sample[at];
}

} // namespace

TSpatialIndex::TRecord TSpatialIndex::RecordOf(const TBox& box, std::uint32_t order) {
    return {Down(box.xmin), Down(box.ymin), Up(box.xmax), Up(box.ymax), order};
}

// The complement of the drawing pass's "outside" test, so that NaN meets everything.
bool TSpatialIndex::Meets(const TRecord& r, const TBox& box) {
    return !((r.xmax < box.xmin) | (r.xmin > box.xmax) | (r.ymax < box.ymin) | (r.ymin > box.ymax));
}

TSpatialIndex::TSpatialIndex(const TDLList<TDrawObj>& entities) {
    covered_ = EmptyBox();
    MakeGrids(entities);
    const std::size_t n = static_cast<std::size_t>(entities.Count());
    byOrder_.reserve(n);
    std::vector<TRecord> records;
    std::vector<std::uint32_t> cells;
    records.reserve(n);
    cells.reserve(n);
    for (TDrawObj* entity : entities) {
        const auto order = static_cast<std::uint32_t>(byOrder_.size());
        byOrder_.push_back(entity);
        records.push_back(RecordOf(entity->ReachBox(), order));
        cells.push_back(CellOf(records.back()));
        ++cellStart_[cells.back() + 1];
        TakeInCover(covered_, records.back());
    }
    for (std::size_t i = 1; i < cellStart_.size(); ++i)
        cellStart_[i] += cellStart_[i - 1];
    records_.resize(records.size());
    std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < records.size(); ++i)
        records_[next[cells[i]]++] = records[i];
    live_ = built_ = records.size();
}

void TSpatialIndex::MakeGrids(const TDLList<TDrawObj>& entities) {
    // The grids span the lower-left corners of all but the farthest two hundredths of the
    // entities: a stray entity far off would otherwise leave the rest in a handful of cells.
    const std::size_t n = static_cast<std::size_t>(entities.Count());
    const std::size_t stride = std::max<std::size_t>(1, n / 4096);
    std::vector<double> xs, ys;
    std::size_t i = 0;
    for (const TDrawObj* entity : entities) {
        if (i++ % stride != 0)
            continue;
        const TBox box = entity->ReachBox();
        if (std::isfinite(box.xmin) && std::isfinite(box.ymin)) {
            xs.push_back(box.xmin);
            ys.push_back(box.ymin);
        }
    }
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    if (!xs.empty()) {
        const bool trim = xs.size() >= 200;
        x0 = Quantile(xs, trim ? 0.01 : 0.0);
        x1 = Quantile(xs, trim ? 0.99 : 1.0);
        y0 = Quantile(ys, trim ? 0.01 : 0.0);
        y1 = Quantile(ys, trim ? 0.99 : 1.0);
    }
    const double width = x1 - x0;
    const double height = y1 - y0;
    const double wanted = std::max(1.0, static_cast<double>(n) / 2.0); // cells of the finest grid
    double cell = width > 0.0 && height > 0.0 ? std::sqrt(width * height / wanted)
                                              : std::max(width, height) / wanted;
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = 1.0;
    originX_ = x0;
    originY_ = y0;
    std::uint32_t first = 0;
    for (int k = 0; k < MaxGrids - 1; ++k, cell *= 2.0) {
        const double nx = std::ceil(width / cell), ny = std::ceil(height / cell);
        if (!(nx > 1.0 || ny > 1.0))
            break;
        TGrid grid{cell, static_cast<int>(std::max(1.0, nx)), static_cast<int>(std::max(1.0, ny)),
                   first};
        first += static_cast<std::uint32_t>(grid.nx) * static_cast<std::uint32_t>(grid.ny);
        grids_.push_back(grid);
    }
    grids_.push_back({std::numeric_limits<double>::infinity(), 1, 1, first});
    cellStart_.assign(first + 2, 0);
}

std::uint32_t TSpatialIndex::CellOf(const TRecord& r) const {
    const double size =
        std::max(static_cast<double>(r.xmax) - r.xmin, static_cast<double>(r.ymax) - r.ymin);
    if (std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(size)) {
        for (std::size_t k = 0; k + 1 < grids_.size(); ++k) {
            const TGrid& g = grids_[k];
            if (size <= g.cell) {
                const int cx = CellNumber(r.xmin, originX_, g.cell, 0, g.nx - 1);
                const int cy = CellNumber(r.ymin, originY_, g.cell, 0, g.ny - 1);
                return g.first + static_cast<std::uint32_t>(cy * g.nx + cx);
            }
        }
    }
    return grids_.back().first;
}

void TSpatialIndex::TakeInCover(TBox& cover, const TRecord& r) {
    // Boxes that are not numbers meet any query and need no room here.
    cover.xmin = std::min(cover.xmin, static_cast<double>(r.xmin));
    cover.ymin = std::min(cover.ymin, static_cast<double>(r.ymin));
    cover.xmax = std::max(cover.xmax, static_cast<double>(r.xmax));
    cover.ymax = std::max(cover.ymax, static_cast<double>(r.ymax));
}

TBox TSpatialIndex::CoverOf(const TDLList<TDrawObj>& entities) {
    TBox cover = EmptyBox();
    for (const TDrawObj* entity : entities)
        TakeInCover(cover, RecordOf(entity->ReachBox(), 0));
    return cover;
}

void TSpatialIndex::Append(TDrawObj* entity) {
    const auto order = static_cast<std::uint32_t>(byOrder_.size());
    byOrder_.push_back(entity);
    extras_.push_back(RecordOf(entity->ReachBox(), order));
    TakeInCover(covered_, extras_.back());
    ++live_;
}

TSpatialIndex::TRecord* TSpatialIndex::Find(const TDrawObj* entity, const TBox& box) {
    auto holds = [&](const TRecord& r) {
        return r.order != Removed && byOrder_[r.order] == entity;
    };
    for (TRecord& r : extras_)
        if (holds(r))
            return &r;
    const std::uint32_t cell = CellOf(RecordOf(box, 0));
    for (std::uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i)
        if (holds(records_[i]))
            return &records_[i];
    return nullptr;
}

bool TSpatialIndex::Remove(const TDrawObj* entity) {
    TRecord* record = Find(entity, entity->ReachBox());
    if (!record)
        return false;
    byOrder_[record->order] = nullptr;
    if (record >= extras_.data() && record < extras_.data() + extras_.size()) {
        *record = extras_.back();
        extras_.pop_back();
    } else {
        record->order = Removed;
    }
    --live_;
    return true;
}

bool TSpatialIndex::Moved(const TDrawObj* entity, const TBox& before) {
    TRecord* record = Find(entity, before);
    if (!record)
        return false;
    const TRecord now = RecordOf(entity->ReachBox(), record->order);
    if (record >= extras_.data() && record < extras_.data() + extras_.size()) {
        *record = now;
    } else {
        record->order = Removed;
        extras_.push_back(now);
    }
    TakeInCover(covered_, now);
    return true;
}

bool TSpatialIndex::Covers(const TBox& box) const {
    return Takes(box, covered_);
}

bool TSpatialIndex::Takes(const TBox& box, const TBox& cover) {
    return box.xmin <= cover.xmin && box.ymin <= cover.ymin && box.xmax >= cover.xmax &&
           box.ymax >= cover.ymax;
}

bool TSpatialIndex::Worn() const {
    return extras_.size() > 1024 + built_ / 8 || byOrder_.size() > 2 * built_ + 4096;
}

void TSpatialIndex::Query(const TBox& query, std::vector<TDrawObj*>& out) {
    out.clear();
    // A side that is not a number limits nothing, as no comparison with it holds.
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const TBox box{
        query.xmin == query.xmin ? query.xmin : -Inf, query.ymin == query.ymin ? query.ymin : -Inf,
        query.xmax == query.xmax ? query.xmax : Inf, query.ymax == query.ymax ? query.ymax : Inf};
    // A record that reaches past these float bounds on all four sides belongs to an entity whose
    // own box meets the query box: the record's sides are the nearest floats outside the
    // entity's, so a record side strictly past a bound leaves the entity's side at or past the
    // query's. Only records near the query's edges (and those that are not numbers) need the
    // entity itself looked at.
    const float sureXmin = Up(box.xmin), sureYmin = Up(box.ymin);
    const float sureXmax = Down(box.xmax), sureYmax = Down(box.ymax);
    hits_.clear();
    edge_.clear();
    auto take = [&](const TRecord& r) {
        if (r.order == Removed || !Meets(r, box))
            return;
        if ((r.xmax > sureXmin) & (r.xmin < sureXmax) & (r.ymax > sureYmin) & (r.ymin < sureYmax))
            hits_.push_back(r.order);
        else
            edge_.push_back(r.order);
    };
    for (const TGrid& g : grids_) {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (std::isfinite(g.cell)) {
            // An entity of this grid is at most one cell wide, so one that meets the box has its
            // corner at most a cell to the left of or below it; one more cell covers rounding.
            x0 = CellNumber(box.xmin, originX_, g.cell, 0, g.nx - 1) - 2;
            x1 = CellNumber(box.xmax, originX_, g.cell, 0, g.nx - 1);
            y0 = CellNumber(box.ymin, originY_, g.cell, 0, g.ny - 1) - 2;
            y1 = CellNumber(box.ymax, originY_, g.cell, 0, g.ny - 1);
            x0 = std::max(x0, 0);
            y0 = std::max(y0, 0);
        }
        for (int cy = y0; cy <= y1; ++cy) {
            const std::uint32_t row = g.first + static_cast<std::uint32_t>(cy * g.nx);
            const std::uint32_t end = cellStart_[row + static_cast<std::uint32_t>(x1) + 1];
            for (std::uint32_t i = cellStart_[row + static_cast<std::uint32_t>(x0)]; i < end; ++i)
                take(records_[i]);
        }
    }
    for (const TRecord& r : extras_)
        take(r);
    for (std::uint32_t order : edge_) {
        const TBox reach = byOrder_[order]->ReachBox();
        if (!((reach.xmax < box.xmin) | (reach.xmin > box.xmax) | (reach.ymax < box.ymin) |
              (reach.ymin > box.ymax)))
            hits_.push_back(order);
    }

    SortHits();
    out.resize(hits_.size());
    for (std::size_t i = 0; i < hits_.size(); ++i)
        out[i] = byOrder_[hits_[i]];
}

void TSpatialIndex::SortHits() {
    // Back into list order. A few hits are sorted by comparison; more by their list places, a
    // digit of 11 bits at a time (two rounds for a million entities); and a good part of the
    // drawing is marked in a bit set over the list and read off.
    const std::size_t n = hits_.size();
    if (n < 256) {
        std::sort(hits_.begin(), hits_.end());
        return;
    }
    if (n >= byOrder_.size() / 32) {
        marks_.assign((byOrder_.size() + 63) / 64, 0);
        for (std::uint32_t order : hits_)
            marks_[order / 64] |= std::uint64_t{1} << (order % 64);
        hits_.clear();
        for (std::size_t w = 0; w < marks_.size(); ++w)
            for (std::uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1)
                hits_.push_back(static_cast<std::uint32_t>(w * 64 + std::countr_zero(bits)));
        return;
    }
    constexpr int DigitBits = 11;
    constexpr std::uint32_t DigitMask = (1u << DigitBits) - 1;
    const int width = std::bit_width(static_cast<std::uint32_t>(byOrder_.size()));
    sorted_.resize(n);
    std::uint32_t counts[1u << DigitBits];
    for (int shift = 0; shift < width; shift += DigitBits) {
        std::fill(std::begin(counts), std::end(counts), 0u);
        for (std::uint32_t order : hits_)
            ++counts[(order >> shift) & DigitMask];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : counts)
            sum += std::exchange(c, sum);
        for (std::uint32_t order : hits_)
            sorted_[counts[(order >> shift) & DigitMask]++] = order;
        hits_.swap(sorted_);
    }
}
