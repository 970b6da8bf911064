#pragma once

// Characters of a text, UTF-16 or bytes, found sixteen at a time (SSE2, which every x86-64
// processor has), one at a time elsewhere: line ends, pairs of letters the readers look for, the
// first character beyond ASCII. Each is where a whole file is looked at for a few places.

#include <QtGlobal>

#include <bit>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwell {

// Two characters side by side, ASCII letters in either case; a second of 0 stands for any.
struct CharacterPair {
    char first, second;
};

namespace detail {

#if defined(__SSE2__)
// The sixteen characters from p as bytes. A UTF-16 character beyond 0xFF becomes 0xFF or 0, which
// no ASCII character looked for is (but the first beyond ASCII is looked for otherwise).
inline __m128i sixteen(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline __m128i sixteen(const char16_t *p)
{
    return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8)));
}

// Of sixteen bytes, a mask of those that are CR or LF.
inline int lineEndsIn(__m128i v)
{
    return _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
}
#endif

template <class Char> bool lineEnd(Char c) { return c == Char('\n') || c == Char('\r'); }

template <class Char> bool pairAt(const Char *p, qsizetype i, qsizetype size, CharacterPair pair)
{
    const auto folded = [](Char c) { return static_cast<std::make_unsigned_t<Char>>(c) | 0x20; };
    return folded(p[i]) == static_cast<unsigned char>(pair.first)
        && (pair.second == 0 || (i + 1 < size && folded(p[i + 1]) == static_cast<unsigned char>(pair.second)));
}

} // namespace detail

// The first CR or LF in [from, size), or -1.
template <class Char> qsizetype findLineEnd(const Char *p, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16)
        if (const int mask = detail::lineEndsIn(detail::sixteen(p + i)))
            return i + std::countr_zero(unsigned(mask));
#endif
    for (; i < size; ++i)
        if (detail::lineEnd(p[i]))
            return i;
    return -1;
}

// The last CR or LF in [from, to), or -1.
template <class Char> qsizetype findLastLineEnd(const Char *p, qsizetype from, qsizetype to)
{
    qsizetype i = to;
#if defined(__SSE2__)
    for (; i - 16 >= from; i -= 16)
        if (const int mask = detail::lineEndsIn(detail::sixteen(p + i - 16)))
            return i - 16 + (31 - std::countl_zero(unsigned(mask)));
#endif
    while (i > from)
        if (--i, detail::lineEnd(p[i]))
            return i;
    return -1;
}

// The first place in [from, size) where one of the pairs stands (its first character's place),
// or -1. The letters are told in either case; so is a character that differs from one only in its
// 0x20 bit (a # finds U+0003 too), which the caller's look at the word turns away.
template <class Char, std::size_t N>
qsizetype findPairs(const Char *p, qsizetype from, qsizetype size, const CharacterPair (&pairs)[N])
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(0x20);
    __m128i first[N], second[N], any[N];
    for (std::size_t k = 0; k < N; ++k) {
        first[k] = _mm_set1_epi8(pairs[k].first);
        second[k] = _mm_set1_epi8(pairs[k].second);
        any[k] = _mm_set1_epi8(pairs[k].second == 0 ? char(-1) : 0);
    }
    for (; i + 17 <= size; i += 16) {
        const __m128i v0 = _mm_or_si128(detail::sixteen(p + i), fold),
                      v1 = _mm_or_si128(detail::sixteen(p + i + 1), fold);
        __m128i hit = _mm_setzero_si128();
        for (std::size_t k = 0; k < N; ++k)
            hit = _mm_or_si128(
                hit, _mm_and_si128(_mm_cmpeq_epi8(v0, first[k]), _mm_or_si128(_mm_cmpeq_epi8(v1, second[k]), any[k])));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask));
    }
#endif
    for (; i < size; ++i)
        for (const CharacterPair &pair : pairs)
            if (detail::pairAt(p, i, size, pair))
                return i;
    return -1;
}

// The first character beyond ASCII in [from, size), or -1.
inline qsizetype findBeyondAscii(const char16_t *p, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
            break; // the one is among these eight
    }
#endif
    for (; i < size; ++i)
        if (p[i] > 0x7F)
            return i;
    return -1;
}

// The first byte beyond ASCII in [from, size), or -1.
inline qsizetype findBeyondAscii(const char *p, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16)
        if (const int mask = _mm_movemask_epi8(detail::sixteen(p + i)))
            return i + std::countr_zero(unsigned(mask));
#endif
    for (; i < size; ++i)
        if (static_cast<unsigned char>(p[i]) > 0x7F)
            return i;
    return -1;
}

} // namespace tarnwell
