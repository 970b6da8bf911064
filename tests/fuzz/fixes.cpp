// libFuzzer: the whole-file path of --fix on any bytes, in a code page chosen by the first byte,
// read as the kind of file and with the options the second byte chooses: the rules' findings, the
// fixes they carry, the fixed bytes. A file with nothing mended keeps its bytes; a mended one reads
// back with as many calls.
#include "project/filefix.h"
#include "reader/rules.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <iterator>

using namespace tarnwell;

namespace {

constexpr int kCodePages[] = { 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950 };
constexpr SourceKind kKinds[] = { SourceKind::Code, SourceKind::Designer, SourceKind::Script };

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t pick = data[0] % (std::size(kCodePages) + 1);
    const std::optional<int> given
        = pick == std::size(kCodePages) ? std::nullopt : std::optional<int>(kCodePages[pick]);
    const SourceKind kind = kKinds[data[1] % std::size(kKinds)];
    const FixOptions options { (data[1] & 0x80) != 0 };
    const QByteArray bytes = QByteArray(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));

    const SourceText source = decodeSource(bytes, given);
    if (!source.error.isEmpty())
        return 0;
    const QString code = codeOf(source.text, kind);
    const CallsOfCode found = callsIn(code);
    RuleContext context;
    context.codePage = context.decodedFrom = source.codePage;
    QList<QList<Finding>> findings;
    for (const MsgBoxCall &call : found.calls)
        findings << findingsOf(call, code, context);
    const FileFix fix = fixFile(source, code, found.calls, findings, options);
    if (fix.mendedCalls == 0) {
        check(fix.fixed == source.bytes);
        return 0;
    }
    const SourceText again = decodeSource(fix.fixed, source.codePage);
    check(again.error.isEmpty());
    check(callsIn(codeOf(again.text, kind)).calls.size() == found.calls.size());
    return 0;
}
