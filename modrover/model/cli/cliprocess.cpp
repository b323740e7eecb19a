#include "cliprocess.h"

#include <vector>

#include "modeldoc.h"

void KelKeepUntilExit(std::unique_ptr<KelModelDoc> doc) {
    static auto* kept = new std::vector<std::unique_ptr<KelModelDoc>>;
    kept->push_back(std::move(doc));
}

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

void KelReserveLargeHeap(std::size_t bytes) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    constexpr std::size_t kMostPad = std::numeric_limits<int>::max() / 2;
    const int pad = static_cast<int>(bytes < kMostPad ? bytes : kMostPad);
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (before == static_cast<std::uintptr_t>(-1))
        return;
    // The heap grows by the pad whenever it grows, keeps it when memory is freed, and takes the
    // file's buffer too (blocks up to 32 MB come from the heap, not from a mapping of their own).
    if (mallopt(M_TOP_PAD, pad) == 0 || mallopt(M_TRIM_THRESHOLD, pad) == 0)
        return;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // A block larger than the free top of the heap makes it grow now (volatile: the compiler
    // would leave out a block that is freed unused).
    void* volatile block = std::malloc(kLargePage);
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (after == static_cast<std::uintptr_t>(-1))
        return;
    const std::uintptr_t first = (before + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = after & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
#else
void KelReserveLargeHeap(std::size_t) {}
#endif
