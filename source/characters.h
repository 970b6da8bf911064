#pragma once

// Characters of a UTF-16 text found eight at a time, bytes sixteen at a time (SSE2, which every
// x86-64 processor has), one at a time elsewhere: line ends, the letters the readers look for, the
// first character beyond ASCII. Each is where a whole file is looked at for a few places.

#include <QtGlobal>

#include <bit>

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

// The first place in [from, size) of any of three lower-case ASCII letters, in either case, or -1.
inline qsizetype findLetters(const char *p, qsizetype from, qsizetype size, char a, char b, char c)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(0x20), as = _mm_set1_epi8(a), bs = _mm_set1_epi8(b), cs = _mm_set1_epi8(c);
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), fold);
        const __m128i hit
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, as), _mm_cmpeq_epi8(v, bs)), _mm_cmpeq_epi8(v, cs));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask));
    }
#endif
    for (; i < size; ++i) {
        const char l = char(p[i] | 0x20);
        if (l == a || l == b || l == c)
            return i;
    }
    return -1;
}

inline qsizetype findLetters(const char16_t *p, qsizetype from, qsizetype size, char a, char b, char c)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi16(0x20), as = _mm_set1_epi16(a), bs = _mm_set1_epi16(b), cs = _mm_set1_epi16(c);
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), fold);
        const __m128i hit
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, as), _mm_cmpeq_epi16(v, bs)), _mm_cmpeq_epi16(v, cs));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i) {
        const char16_t l = char16_t(p[i] | 0x20);
        if (l == char16_t(a) || l == char16_t(b) || l == char16_t(c))
            return i;
    }
    return -1;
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
