// libFuzzer: any bytes, decoded as UTF-8 and in a code page chosen by the first byte, read for calls
// as a module, a form and a script. Nothing may crash, hang or read outside the text, every call
// found stands inside it, and passing over the procedures that name no MsgBox finds what reading
// every line finds.
#include "../samereading.h"
#include "reader/call.h"
#include "source/sourcefile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <iterator>

using namespace tarnwell;

namespace {

constexpr int kCodePages[] = { 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950 };

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void readCalls(const QString &text)
{
    for (SourceKind kind : { SourceKind::Code, SourceKind::Designer, SourceKind::Script }) {
        const QString code = codeOf(text, kind);
        check(code.size() == text.size());
        const CallsOfCode found = callsIn(code);
        check(readingText(found) == readingText(callsInEveryLine(code)));
        for (qsizetype d : found.definitions)
            check(d >= 0 && d < code.size());
        for (const MsgBoxCall &call : found.calls) {
            check(call.offset >= 0 && call.end >= call.offset && call.end <= code.size());
            for (const std::optional<Span> &argument : call.arguments)
                check(!argument
                    || (argument->start >= 0 && argument->start <= argument->end && argument->end <= code.size()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    readCalls(QString::fromUtf8(bytes));
    if (size == 0)
        return 0;
    const std::size_t pick = data[0] % (std::size(kCodePages) + 1);
    const SourceText source = decodeSource(
        bytes.sliced(1), pick == std::size(kCodePages) ? std::nullopt : std::optional<int>(kCodePages[pick]));
    if (source.error.isEmpty())
        readCalls(source.text);
    return 0;
}
