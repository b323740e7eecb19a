#pragma once
// Where a character occurs in a block of up to 64 characters, as a bit mask: bit i for p[i].
// The line readers find line ends a block at a time with it instead of searching line by line,
// and the number parser finds the commas and points of a short line.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Exactly 64 characters from p must be readable.
inline std::uint64_t CharMask64(const char* p, char c) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (int i = 0; i < 64; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted))))
                << i;
    }
#else
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<std::uint64_t>(p[i] == c) << i;
#endif
    return mask;
}

// The characters from p up to end, at most 64 of them.
inline std::uint64_t CharMask(const char* p, const char* end, char c) {
    if (end - p >= 64)
        return CharMask64(p, c);
    std::uint64_t mask = 0;
    for (int i = 0; p + i < end; ++i)
        mask |= static_cast<std::uint64_t>(p[i] == c) << i;
    return mask;
}
