// The Windows code pages through Windows itself: the same tables the VB editors read files with.

#include "source/codepages.h"

#include <windows.h>

#include <limits>

namespace tarnwell::codepages {

namespace {
// Sizes up to this fit the int that the Windows calls take, so the casts below lose nothing.
constexpr qsizetype largest = std::numeric_limits<int>::max() / 4;
}

std::optional<QString> decodeLegacy(QByteArrayView bytes, const CodePage &codePage)
{
    if (bytes.size() > largest)
        return std::nullopt;
    // With no buffer the call only measures. An invalid byte makes it return 0, and so does empty
    // input, so both give nullopt.
    const int length
        = MultiByteToWideChar(UINT(codePage.number), MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    if (MultiByteToWideChar(UINT(codePage.number), MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
            reinterpret_cast<wchar_t *>(text.data()), length)
        != length)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> encodeLegacy(QStringView text, const CodePage &codePage)
{
    if (text.size() > largest)
        return std::nullopt;
    const auto *units = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL usedDefault = FALSE;
    // A character the page lacks does not make the call fail: it becomes the default character and
    // sets usedDefault. Ł in Windows-1252 gives length 1 with the flag set, where best fit would
    // have given a plain L.
    const int length = WideCharToMultiByte(
        UINT(codePage.number), WC_NO_BEST_FIT_CHARS, units, int(text.size()), nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(length, Qt::Uninitialized);
    if (WideCharToMultiByte(UINT(codePage.number), WC_NO_BEST_FIT_CHARS, units, int(text.size()), bytes.data(), length,
            nullptr, &usedDefault)
            != length
        || usedDefault)
        return std::nullopt;
    return bytes;
}

int systemCodePage() { return int(GetACP()); }

} // namespace tarnwell::codepages
