// The Windows code pages through ICU's converters, which carry Microsoft's own tables (undefined
// bytes of the single-byte pages read as the C1 controls, as Windows reads them).

#include "source/codepages.h"

#include <unicode/ucnv.h>

#include <array>
#include <iterator>
#include <limits>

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

    UConverter *get(const CodePage &codePage)
    {
        for (Slot &slot : m_slots) {
            if (slot.number == codePage.number)
                return slot.converter;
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
                slot = { codePage.number, converter };
                return converter;
            }
        }
        return nullptr;
    }

private:
    struct Slot {
        int number = 0;
        UConverter *converter = nullptr;
    };
    std::array<Slot, 16> m_slots {};
};

UConverter *converterFor(const CodePage &codePage)
{
    thread_local Converters converters;
    return converters.get(codePage);
}

constexpr qsizetype largest = std::numeric_limits<int32_t>::max() / 4;

} // namespace

std::optional<QString> decodeLegacy(QByteArrayView bytes, const CodePage &codePage)
{
    UConverter *converter = converterFor(codePage);
    if (!converter || bytes.size() > largest)
        return std::nullopt;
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
