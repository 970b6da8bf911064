// The Windows code pages through ICU's converters, which carry Microsoft's own tables (undefined
// bytes of the single-byte pages read as the C1 controls, as Windows reads them).

#include "source/codepages.h"

#include <unicode/ucnv.h>

#include <array>
#include <iterator>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwell::codepages {

namespace {

// Opening a converter looks its tables up under a lock: each thread keeps the ones it has used.
class Converters {
public:
    ~Converters()
    {
        for (const Slot &slot : m_slots)
            if (slot.converter)
                ucnv_close(slot.converter);
    }

    // The converter, and for a single-byte code page the character of each byte (kNone where the
    // page has none), which reads a file faster than the converter does, byte by byte.
    UConverter *get(const CodePage &codePage, const std::array<char16_t, 256> **table = nullptr)
    {
        for (Slot &slot : m_slots) {
            if (slot.number == codePage.number) {
                if (table)
                    *table = slot.table.get();
                return slot.converter;
            }
            if (slot.number == 0) {
                UErrorCode status = U_ZERO_ERROR;
                UConverter *converter = ucnv_open(codePage.icuName, &status);
                if (U_FAILURE(status))
                    return nullptr;
                // Stop at the first byte or character without a counterpart, and never write a
                // character's look-alike in its place.
                ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
                ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
                ucnv_setFallback(converter, false);
                if (U_FAILURE(status)) {
                    ucnv_close(converter);
                    return nullptr;
                }
                slot = { codePage.number, converter, tableOf(converter) };
                if (table)
                    *table = slot.table.get();
                return converter;
            }
        }
        return nullptr;
    }

    static constexpr char16_t kNone = 0xFFFF; // no Windows code page reads a byte as U+FFFF

private:
    static std::unique_ptr<std::array<char16_t, 256>> tableOf(UConverter *converter)
    {
        if (ucnv_getType(converter) != UCNV_SBCS)
            return nullptr;
        auto table = std::make_unique<std::array<char16_t, 256>>();
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            UChar out[4];
            UErrorCode status = U_ZERO_ERROR;
            ucnv_resetToUnicode(converter);
            const int32_t length = ucnv_toUChars(converter, out, 4, &byte, 1, &status);
            (*table)[std::size_t(b)] = U_SUCCESS(status) && length == 1 && out[0] != kNone ? char16_t(out[0]) : kNone;
        }
        ucnv_resetToUnicode(converter);
        // The fast reading below takes ASCII's bytes as themselves: a page that reads one of them
        // otherwise is read through the converter.
        for (int b = 0; b < 0x80; ++b)
            if ((*table)[std::size_t(b)] != char16_t(b))
                return nullptr;
        return table;
    }

    struct Slot {
        int number = 0;
        UConverter *converter = nullptr;
        std::unique_ptr<std::array<char16_t, 256>> table;
    };
    std::array<Slot, 16> m_slots {};
};

thread_local Converters converters;

UConverter *converterFor(const CodePage &codePage, const std::array<char16_t, 256> **table = nullptr)
{
    return converters.get(codePage, table);
}

// A single-byte page's bytes through its table, sixteen ASCII bytes at a time; nothing where a
// byte has no character, as the converter stops there.
std::optional<QString> decodeByTable(QByteArrayView bytes, const std::array<char16_t, 256> &table)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            if (_mm_movemask_epi8(v))
                break; // a byte beyond ASCII among these
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(v, zero));
        }
        const qsizetype blockEnd = std::min(n, i + 16);
#else
        const qsizetype blockEnd = n;
#endif
        for (; i < blockEnd; ++i) {
            const char16_t c = table[in[i]];
            if (c == Converters::kNone)
                return std::nullopt;
            out[i] = c;
        }
    }
    return text;
}

constexpr qsizetype largest = std::numeric_limits<int32_t>::max() / 4;

} // namespace

std::optional<QString> decodeLegacy(QByteArrayView bytes, const CodePage &codePage)
{
    const std::array<char16_t, 256> *table = nullptr;
    UConverter *converter = converterFor(codePage, &table);
    if (!converter || bytes.size() > largest)
        return std::nullopt;
    if (table)
        return decodeByTable(bytes, *table);
    ucnv_resetToUnicode(converter);
    // None of these code pages makes more than one UTF-16 unit of a byte.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
        bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

std::optional<QByteArray> encodeLegacy(QStringView text, const CodePage &codePage)
{
    UConverter *converter = converterFor(codePage);
    if (!converter || text.size() > largest)
        return std::nullopt;
    ucnv_resetFromUnicode(converter);
    QByteArray bytes(text.size() * 4 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
        reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.truncate(length);
    return bytes;
}

} // namespace tarnwell::codepages
