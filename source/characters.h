#pragma once

// Characters of a UTF-16 text found eight at a time, bytes sixteen at a time (SSE2, which every
// x86-64 processor has), one at a time elsewhere: line ends, the letters the readers look for, the
// first character beyond ASCII. Each is where a whole file is looked at for a few places.

#include <QtGlobal>

#include <bit>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwell {

// The first place in [from, size) of a character c with (c | fold) == a or c == b, or -1.
// fold 0x20 with a lower-case letter finds it in either case; fold 0 finds a and b as they are.
inline qsizetype findCharacter(const char16_t *p, qsizetype from, qsizetype size, char16_t fold, char16_t a, char16_t b)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i folds = _mm_set1_epi16(short(fold)), as = _mm_set1_epi16(short(a)), bs = _mm_set1_epi16(short(b));
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(v, folds), as), _mm_cmpeq_epi16(v, bs));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i)
        if (char16_t(p[i] | fold) == a || p[i] == b)
            return i;
    return -1;
}

// The first CR or LF in [from, size), or -1.
inline qsizetype findLineEnd(const char16_t *p, qsizetype from, qsizetype size)
{
    return findCharacter(p, from, size, 0, u'\n', u'\r');
}

// The last CR or LF in [from, to), or -1.
inline qsizetype findLastLineEnd(const char16_t *p, qsizetype from, qsizetype to)
{
    qsizetype i = to;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n'), cr = _mm_set1_epi16(u'\r');
    for (; i - 8 >= from; i -= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 8));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr))))
            return i - 8 + (31 - std::countl_zero(unsigned(mask))) / 2;
    }
#endif
    while (i > from)
        if (--i, p[i] == u'\n' || p[i] == u'\r')
            return i;
    return -1;
}

inline qsizetype findLastLineEnd(const char *p, qsizetype from, qsizetype to)
{
    qsizetype i = to;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i - 16 >= from; i -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 16));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))))
            return i - 16 + (31 - std::countl_zero(unsigned(mask)));
    }
#endif
    while (i > from)
        if (--i, p[i] == '\n' || p[i] == '\r')
            return i;
    return -1;
}

// The first character beyond ASCII in [0, size), or -1.
inline qsizetype findBeyondAscii(const char16_t *p, qsizetype size)
{
    qsizetype i = 0;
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

// Two characters side by side, ASCII letters in either case; a second of 0 stands for any.
struct CharacterPair {
    char first, second;
};

namespace detail {

template <class Char> bool pairAt(const Char *p, qsizetype i, qsizetype size, CharacterPair pair)
{
    const auto folded = [](Char c) { return static_cast<std::make_unsigned_t<Char>>(c) | 0x20; };
    return folded(p[i]) == static_cast<unsigned char>(pair.first)
        && (pair.second == 0 || (i + 1 < size && folded(p[i + 1]) == static_cast<unsigned char>(pair.second)));
}

template <class Char> qsizetype pairsFrom(const Char *p, qsizetype i, qsizetype size, const CharacterPair (&pairs)[3])
{
    for (; i < size; ++i)
        for (const CharacterPair &pair : pairs)
            if (pairAt(p, i, size, pair))
                return i;
    return -1;
}

} // namespace detail

// The first place in [from, size) where one of three pairs stands (its first character's place),
// or -1. The letters are told in either case; so is a character that differs from one only in its
// 0x20 bit (a # finds U+0003 too), which the caller's look at the word turns away.
inline qsizetype findPairs(const char *p, qsizetype from, qsizetype size, const CharacterPair (&pairs)[3])
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(0x20);
    __m128i first[3], second[3], any[3];
    for (int k = 0; k < 3; ++k) {
        first[k] = _mm_set1_epi8(pairs[k].first);
        second[k] = _mm_set1_epi8(pairs[k].second);
        any[k] = _mm_set1_epi8(pairs[k].second == 0 ? char(-1) : 0);
    }
    for (; i + 17 <= size; i += 16) {
        const __m128i v0 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), fold);
        const __m128i v1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1)), fold);
        __m128i hit = _mm_setzero_si128();
        for (int k = 0; k < 3; ++k)
            hit = _mm_or_si128(
                hit, _mm_and_si128(_mm_cmpeq_epi8(v0, first[k]), _mm_or_si128(_mm_cmpeq_epi8(v1, second[k]), any[k])));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask));
    }
#endif
    return detail::pairsFrom(p, i, size, pairs);
}

inline qsizetype findPairs(const char16_t *p, qsizetype from, qsizetype size, const CharacterPair (&pairs)[3])
{
    qsizetype i = from;
#if defined(__SSE2__)
    // Sixteen characters at a time as bytes: one beyond 0xFF becomes 0xFF, which no pair holds.
    const __m128i fold = _mm_set1_epi8(0x20);
    __m128i first[3], second[3], any[3];
    for (int k = 0; k < 3; ++k) {
        first[k] = _mm_set1_epi8(pairs[k].first);
        second[k] = _mm_set1_epi8(pairs[k].second);
        any[k] = _mm_set1_epi8(pairs[k].second == 0 ? char(-1) : 0);
    }
    const auto bytesAt = [p](qsizetype at) {
        return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at)),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at + 8)));
    };
    for (; i + 17 <= size; i += 16) {
        const __m128i v0 = _mm_or_si128(bytesAt(i), fold), v1 = _mm_or_si128(bytesAt(i + 1), fold);
        __m128i hit = _mm_setzero_si128();
        for (int k = 0; k < 3; ++k)
            hit = _mm_or_si128(
                hit, _mm_and_si128(_mm_cmpeq_epi8(v0, first[k]), _mm_or_si128(_mm_cmpeq_epi8(v1, second[k]), any[k])));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask));
    }
#endif
    return detail::pairsFrom(p, i, size, pairs);
}

// The first byte beyond ASCII in [from, size), or -1.
inline qsizetype findBeyondAscii(const char *p, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16)
        if (const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))))
            return i + std::countr_zero(unsigned(mask));
#endif
    for (; i < size; ++i)
        if (static_cast<unsigned char>(p[i]) > 0x7F)
            return i;
    return -1;
}

} // namespace tarnwell
