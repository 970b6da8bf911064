#pragma once

// The conversions behind the source files: strict both ways (a byte that has no character, or a
// character that has no code, is a failure, never a replacement or a best-fit look-alike). Unicode
// is converted here; the Windows code pages by the platform (ICU on Linux, Win32 on Windows).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarnwell::codepages {

struct CodePage {
    int number;
    const char16_t *name; // as users read it
    const char *icuName;  // nullptr for the Unicode ones
    bool legacy;          // a Windows code page, named with --codepage
    const char *ianaName; // as the IANA registry and WHATWG's encodings name it
};
// Null for a number not in the table.
const CodePage *find(int codePage);

// Whether lead or trail bytes of two-byte characters can take any value from 0x40 up, so that a
// byte's meaning depends on the byte before it.
bool isDoubleByte(int codePage);

std::optional<QString> decode(QByteArrayView bytes, int codePage);
std::optional<QByteArray> encode(QStringView text, int codePage);

// The platform's own conversions of the Windows code pages, strict, as above.
std::optional<QString> decodeLegacy(QByteArrayView bytes, const CodePage &codePage);
std::optional<QByteArray> encodeLegacy(QStringView text, const CodePage &codePage);

#ifdef Q_OS_WIN
// The system's ANSI code page, in which the VB editors read and write files.
int systemCodePage();
#else
// The code pages the bytes are likely in, the likeliest first; never empty. A file is judged by
// its first lines beyond ASCII (enough for the statistics); lines already picked from many files,
// as a project's are, are judged whole.
QList<int> detectedCodePages(QByteArrayView bytes);
QList<int> detectedCodePagesOfLines(QByteArrayView lines);
#endif

} // namespace tarnwell::codepages
