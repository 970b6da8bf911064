/*
 * Runs the check command and writes what it found as text, JSON Lines or a SARIF log. runCheck
 * turns the arguments into options, refusing a wrong one before anything is checked, and hands
 * them to checkPaths as a request. With the fix option the whole report is built first and goes to
 * runFixes. Otherwise checkPaths calls back for each file, and the callback renders a report of
 * that one file with the same functions that serve a whole report. Text and JSON Lines then pass
 * through a ring of places that puts them back in file order, while SARIF pieces wait for the end.
 * Totals gather in a Tally under a mutex, and the summary line and exit status are made from them
 * and the report's own counts.
 */
#include "cli/check.h"

#include "cli/fix.h"
#include "cli/json.h"
#include "cli/streams.h"
#include "project/baseline.h"
#include "reader/meaning.h"
#include "reader/readback.h"
#include "statement/version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// One table serves both to recognise a format's name and to list the names in the refusal and the
// help. A format added here also needs its case in the callback's switch in runCheck.
struct FormatName {
    const char *name;
    CheckFormat format;
};
constexpr FormatName kFormats[]
    = { { "text", CheckFormat::Text }, { "jsonl", CheckFormat::Jsonl }, { "sarif", CheckFormat::Sarif } };

QString formatNames(QStringView separator)
{
    QStringList names;
    for (const FormatName &f : kFormats)
        names << QLatin1StringView(f.name);
    return names.join(separator);
}

QString location(const CheckedFile &file, const LineColumn &at)
{
    return shownPath(shownName(file)) + u':' + QString::number(at.line) + u':' + QString::number(at.column);
}

// Where each finding is said, where that is not its call's MsgBox.
using Places = QHash<const Finding *, LineColumn>;

// The places are looked up by the address of a finding, not by its content, so they must be built
// from the very lists passed here: a copied finding would lose its line and column. A finding
// without a place gets neither key, and is then read as being at its call.
QString findingsJson(const QList<Finding> &findings, const Places &places = {})
{
    if (findings.isEmpty())
        return u"[]"_s;
    QString list = u"["_s;
    for (const Finding &f : findings) {
        JsonObject o;
        o.string("rule", f.rule).string("message", f.message);
        if (const auto at = places.constFind(&f); at != places.constEnd())
            o.number("line", at->line).number("column", at->column);
        // The list starts as the opening bracket alone, so a size above 1 means that an object is
        // already there and a comma is due.
        if (list.size() > 1)
            list += u',';
        list += o.take();
    }
    list += u']';
    return list;
}

// The parts a Buttons value is made of, as JSON, made once a value: a project's calls use a few
// values many times.
QString partsJson(std::int64_t buttons)
{
    // The cache is shared by the threads that render files, so the lock covers both the lookup and
    // the insertion. The returned string is copied while the lock is still held, so another
    // thread's clear cannot take it away.
    static QMutex mutex;
    static QHash<std::int64_t, QString> made;
    QMutexLocker lock(&mutex);
    if (const auto it = made.constFind(buttons); it != made.constEnd())
        return *it;
    // Bounds the memory when a project holds very many different values: the table is emptied on
    // the next new value once it has passed 4096 entries, and fills again from there.
    if (made.size() > 4096)
        made.clear();
    return *made.insert(buttons, jsonList(meaningOf(buttons).parts));
}

// One call's record. A call that could not be read gets its error, findings and shadowed only, so
// a reader of the output must not count on prompt, buttons, title or parts being there. In a call
// that was read, buttons and parts are null together, when the value is not known.
QString callJson(const CheckedFile &file, const CheckedCall &c, const Places &places)
{
    JsonObject o;
    o.string("file", file.path);
    if (!file.module.isEmpty())
        o.string("module", file.module);
    o.number("line", c.at.line).number("column", c.at.column).string("call", callText(file, c));
    const std::optional<QString> shadowed = c.shadowed.isEmpty() ? std::nullopt : std::optional(c.shadowed);
    if (!c.call.error.isEmpty())
        return o.string("error", c.call.error.message)
            .json("findings", findingsJson(c.findings, places))
            .string("shadowed", shadowed)
            .take();
    // What the call reads as, without the statement that would write it.
    QStringList unknown;
    // Each of the three arguments may have its own reason for not being known; those present are
    // joined into one string, in the order prompt, buttons, title.
    for (const QString *u : { &c.call.prompt.unknown, &c.call.buttons.unknown, &c.call.title.unknown })
        if (!u->isEmpty())
            unknown << *u;
    o.string("prompt", c.call.prompt.value);
    if (c.call.buttons.value)
        o.number("buttons", *c.call.buttons.value);
    else
        o.null("buttons");
    o.string("title", c.call.title.value);
    if (c.call.buttons.value)
        o.json("parts", partsJson(*c.call.buttons.value));
    else
        o.null("parts");
    o.string("unknown", unknown.isEmpty() ? std::nullopt : std::optional(unknown.join(u"; "_s)));
    o.json("findings", findingsJson(c.findings, places));
    // Written only when a comment silenced something, and without places, so these findings carry
    // no line or column of their own.
    if (!c.suppressed.isEmpty())
        o.json("suppressed", findingsJson(c.suppressed));
    return o.string("shadowed", shadowed).take();
}

// A path as a URI reference: relative ones stay relative (to the folder the command ran in, as
// SARIF viewers resolve them), absolute ones become file: URIs.
QString uriOf(const QString &path)
{
    if (QDir::isAbsolutePath(path))
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // The slash is exempt from the encoding so that the path keeps its folders: "my forms/a#1.bas"
    // becomes "my%20forms/a%231.bas". Unencoded, the # would start a fragment and cut the name
    // short.
    return QString::fromLatin1(QUrl::toPercentEncoding(QDir::fromNativeSeparators(path), "/"));
}

// Where a file is for a code-scanning service: below the folder the check ran in, relative to
// %SRCROOT% (the repository's root, once the service maps it); elsewhere, a file: URI.
QString artifactOf(const QString &path)
{
    // Standard input has no place on disk, so its name is kept as it is; the steps below would
    // make it a file called "-" in the current folder.
    if (path == u"-")
        return JsonObject().string("uri", u"-"_s).toString();
    // Going through the absolute path gives one spelling for one file: run in /work, both
    // "src/A.bas" and "/work/src/A.bas" become "src/A.bas". What lies outside comes back starting
    // with "../", or still absolute when it is on another Windows drive, and gets a file: URI
    // instead.
    const QString relative = QDir::current().relativeFilePath(QDir::current().absoluteFilePath(path));
    if (relative.startsWith(u"../"_s) || QDir::isAbsolutePath(relative))
        return JsonObject().string("uri", uriOf(QDir::current().absoluteFilePath(path))).toString();
    return JsonObject().string("uri", uriOf(relative)).string("uriBaseId", u"%SRCROOT%"_s).toString();
}

// A finding's fingerprint, which survives lines moving: the file, the rule, the call's own text,
// and which of its kind in the file it is.
QString fingerprintOf(const QString &file, const QString &rule, const QString &what, int nth)
{
    // The unit separator keeps the fields apart, so that the end of one and the start of the next
    // cannot be mistaken for another pair. The first 32 hex digits, 128 bits, are kept. Any change
    // to the fields, their order or the length gives every finding a new fingerprint, and services
    // that compare runs would take them all for new ones.
    const QByteArray key = (file + u'\x1f' + rule + u'\x1f' + what + u'\x1f' + QString::number(nth)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

// Reads a size in bytes or with a unit, in any case and with or without a space: "2 MB" loses its
// unit, leaves 2 with a shift of 20, and gives 2097152. Empty, zero, negative and fractional
// values give nullopt.
std::optional<qint64> sizeNamed(const QString &value)
{
    static const std::pair<QStringView, int> kUnits[]
        = { { u"GB", 30 }, { u"G", 30 }, { u"MB", 20 }, { u"M", 20 }, { u"KB", 10 }, { u"K", 10 } };
    QString number = value.trimmed();
    int shift = 0;
    for (const auto &[unit, bits] : kUnits)
        if (number.endsWith(unit, Qt::CaseInsensitive)) {
            number.chop(unit.size());
            shift = bits;
            break;
        }
    bool ok = false;
    const qint64 n = number.trimmed().toLongLong(&ok);
    // The limit is tested before shifting, so the result is at most 2 to the power 62 and cannot
    // overflow: with GB the shift is 30, and the largest number taken is 2 to the power 32.
    if (!ok || n <= 0 || n > (qint64(1) << (62 - shift)))
        return std::nullopt;
    return n << shift;
}

namespace {

CheckRequest requestOf(const CheckOptions &options, const QByteArray &standardInput)
{
    CheckRequest request;
    request.paths = options.paths;
    request.codePage = options.codePage;
    request.standardInput = standardInput;
    // The sources are asked for only when fixes are to be made from them; a plain check does
    // without.
    request.keepSources = options.fix;
    request.maxSize = options.maxSize;
    request.rules = options.select;
    request.ignoredRules = options.ignore;
    return request;
}

} // namespace

// Gives the report of all files at once, which is what the fixes need. The streaming path in
// runCheck calls checkPaths itself, with a callback.
CheckReport checkOptions(const CheckOptions &options, const QByteArray &standardInput)
{
    return checkPaths(requestOf(options, standardInput));
}

// One line a finding. The error of a path that could not be read is not among them: runCheck
// gathers those and says them on standard error.
QString textReport(const CheckReport &report)
{
    QString out;
    for (const CheckedFile &file : report.files)
        for (const FileFindingRef &f : findingsOfFile(file))
            out += location(file, f.at) + u": warning: "_s + f.finding->message + u" ["_s + f.finding->rule + u"]\n"_s;
    return out;
}

// Adds to what is already there, so it can take a whole report or one file at a time. It has no
// lock of its own; threads that share a tally must hold one, as runCheck's callback does. A path
// that could not be read counts as that and nothing else, while a call that could not be read
// still counts among the calls.
void Tally::add(const CheckReport &report)
{
    for (const CheckedFile &file : report.files) {
        if (!file.error.isEmpty()) {
            ++unreadable;
            continue;
        }
        ++files;
        calls += file.calls.size();
        for (const CheckedCall &c : file.calls) {
            shadowed += c.shadowed.isEmpty() ? 0 : 1;
            unreadableCalls += c.call.error.isEmpty() ? 0 : 1;
        }
        if (file.source.how != u"utf-8" && file.source.codePage != 0) // not a document without VBA
            ++readAs[{ file.source.codePage, howRead(report, file) }];
        // Counts the findings the report has now, so a baseline must be applied before this for
        // the numbers by rule to agree with the total in the summary.
        for (const FileFindingRef &f : findingsOfFile(file))
            ++perRule[f.finding->rule];
    }
}

// For a report that still holds its files. When they were let go one by one, the tally has to be
// gathered on the way and given to the other overload.
QString summaryLine(const CheckReport &report)
{
    Tally tally;
    tally.add(report);
    return summaryLine(tally, report);
}

// The calls, the files and the numbers by rule come from the tally, but findings, suppressed and
// held back come from the report. A caller that applied the baseline file by file must therefore
// correct the report's counts first.
QString summaryLine(const Tally &tally, const CheckReport &report)
{
    QString line = counted(tally.calls, "call", "calls") + u" in "_s + counted(tally.files, "file", "files") + u", "_s
        + counted(report.findings, "finding", "findings");
    // Which rules found them, the most first (then in the table's order).
    QList<std::pair<qsizetype, QString>> byRule;
    // Walking the rule table rather than the tally gives equal counts a fixed order, which the
    // stable sort below keeps; rules that found nothing are left out.
    for (const Rule &rule : rules())
        if (const qsizetype n = tally.perRule.value(QLatin1StringView(rule.id)))
            byRule.append({ n, QString(QLatin1StringView(rule.id)) });
    std::stable_sort(byRule.begin(), byRule.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList perRule;
    for (const auto &[n, id] : std::as_const(byRule))
        perRule << id + u' ' + grouped(n);
    if (!perRule.isEmpty())
        line += u": "_s + perRule.join(u", "_s);
    QStringList notes;
    if (report.suppressed)
        notes << grouped(report.suppressed) + u" suppressed"_s;
    if (report.heldBack)
        notes << grouped(report.heldBack) + u" held back by the baseline"_s;
    if (tally.shadowed)
        notes << counted(tally.shadowed, "call goes", "calls go") + u" to the program's own MsgBox"_s;
    if (tally.unreadableCalls)
        notes << counted(tally.unreadableCalls, "call could", "calls could") + u" not be read"_s;
    if (tally.unreadable)
        notes << counted(tally.unreadable, "path could", "paths could") + u" not be read"_s;
    // Files are grouped by code page and by how it was settled. The largest group comes first and
    // is spelled out, the others give only their number: "3 files read as X (how), 1 as Y (how)".
    QList<std::pair<qsizetype, std::pair<int, QString>>> groups;
    for (auto it = tally.readAs.cbegin(); it != tally.readAs.cend(); ++it)
        groups.append({ it.value(), it.key() });
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList encodings;
    for (const auto &[count, key] : groups)
        encodings << (encodings.isEmpty() ? counted(count, "file read", "files read") : grouped(count)) + u" as "_s
                + codePageName(key.first) + u" ("_s + key.second + u')';
    if (!encodings.isEmpty())
        notes << encodings.join(u", "_s);
    if (!notes.isEmpty())
        line += u"; "_s + notes.join(u"; "_s);
    return line + u'\n';
}

// One record for each file, followed by one for each of its calls; the file's "calls" number tells
// how many follow. A file that could not be read has a single record, with its error.
QString jsonlReport(const CheckReport &report)
{
    QString out;
    for (const CheckedFile &file : report.files) {
        if (!file.error.isEmpty()) {
            out += JsonObject().string("file", file.path).string("error", file.error).toString() + u'\n';
            continue;
        }
        JsonObject record;
        record.string("file", file.path);
        if (!file.module.isEmpty())
            record.string("module", file.module);
        // The encoding as tools name it (IANA's name), and its Windows number.
        if (file.source.codePage)
            record.string("encoding", ianaName(file.source.codePage)).number("codepage", file.source.codePage);
        else
            record.null("encoding").null("codepage");
        record.string("how", howRead(report, file)).number("calls", file.calls.size());
        if (!file.fileFindings.isEmpty()) {
            // What is said of the file as a whole, with where it is said.
            QStringList findings;
            for (const PlacedFinding &f : file.fileFindings)
                findings << JsonObject()
                                .string("rule", f.finding.rule)
                                .string("message", f.finding.message)
                                .number("line", f.at.line)
                                .number("column", f.at.column)
                                .toString();
            record.json("findings", jsonArray(findings));
        }
        out += record.take();
        out += u'\n';
        // Only a finding said elsewhere than at its call's own position gets a place, so in the
        // output a finding with a line and column is one that differs from its call. Findings of
        // the whole file have no call and are already in the file's record.
        Places places;
        for (const FileFindingRef &f : findingsOfFile(file))
            if (f.call && (f.at.line != f.call->at.line || f.at.column != f.call->at.column))
                places.insert(f.finding, f.at);
        for (const CheckedCall &c : file.calls) {
            out += callJson(file, c, places);
            out += u'\n';
        }
    }
    return out;
}

QString sarifReport(const CheckReport &report)
{
    QStringList results, notifications;
    sarifPieces(report, &results, &notifications);
    return sarifLog(report, results, notifications);
}

// Appends to the lists without clearing them, and shares nothing between files, so that pieces
// made file by file and joined in file order equal those of the whole report.
void sarifPieces(const CheckReport &report, QStringList *resultsOut, QStringList *notificationsOut)
{
    QHash<QString, int> ruleIndex;
    // The size before the insertion is the index: 0, 1, 2 and so on in table order. sarifLog lists
    // the rules from the same table, and the two orders must stay the same, as a result names its
    // rule by this index.
    for (const Rule &rule : rules())
        ruleIndex.insert(QLatin1StringView(rule.id), int(ruleIndex.size()));
    QStringList &results = *resultsOut, &notifications = *notificationsOut;
    for (const CheckedFile &file : report.files) {
        const QString artifact = artifactOf(file.path);
        QHash<QString, int> seen; // findings of the same rule and text in this file, so far
        if (!file.error.isEmpty()) {
            const QString location
                = JsonObject()
                      .json("physicalLocation", JsonObject().json("artifactLocation", artifact).toString())
                      .toString();
            // An unreadable path gives a notification and no results. That it is there at all is
            // what makes sarifLog mark the run as not successful.
            notifications << JsonObject()
                                 .string("level", u"error"_s)
                                 .json("message",
                                     JsonObject().string("text", file.path + u": "_s + file.error).toString())
                                 .json("locations", jsonArray({ location }))
                                 .toString();
            continue;
        }
        // Holds pointers into the report, which must outlive the loop below. The silenced findings
        // come after the reported ones, and this order also decides the numbers that go into the
        // fingerprints.
        QList<std::pair<FileFindingRef, bool>> all;
        for (const FileFindingRef &f : findingsOfFile(file))
            all.append({ f, false });
        // Silenced in the code: still results, as SARIF viewers show what a comment keeps quiet.
        for (const CheckedCall &c : file.calls)
            for (const Finding &f : c.suppressed)
                all.append({ FileFindingRef { c.at, &f, &c }, true });
        for (const auto &[f, silenced] : std::as_const(all)) {
            const QString region
                = JsonObject().number("startLine", f.at.line).number("startColumn", f.at.column).toString();
            const QString physical = JsonObject().json("artifactLocation", artifact).json("region", region).toString();
            // A document's module is where the code is, inside the document: a logical location.
            JsonObject location;
            location.json("physicalLocation", physical);
            if (!file.module.isEmpty())
                location.json("logicalLocations",
                    jsonArray({ JsonObject().string("name", file.module).string("kind", u"module"_s).toString() }));
            const QString what = f.call ? callText(file, *f.call) : f.finding->message;
            // The count is read before it is raised, so two findings of one rule on calls with the
            // same text get 0 and 1, and thus different fingerprints. A finding of the whole file
            // has no call, and its message stands in for the text.
            const QString fingerprint
                = fingerprintOf(shownName(file), f.finding->rule, what, seen[f.finding->rule + u'\x1f' + what]++);
            results << JsonObject()
                           .string("ruleId", f.finding->rule)
                           .number("ruleIndex", ruleIndex.value(f.finding->rule))
                           .string("level", u"warning"_s)
                           .json("message", JsonObject().string("text", f.finding->message).toString())
                           .json("locations", jsonArray({ location.toString() }))
                           .json("partialFingerprints", JsonObject().string("tarnwell/v1", fingerprint).toString())
                           .json("suppressions",
                               jsonArray(silenced
                                       ? QStringList { JsonObject().string("kind", u"inSource"_s).toString() }
                                       : QStringList()))
                           .toString();
        }
    }
}

// Wraps results already made into the one log. It reads no files from the report, only its counts,
// so it works after a streamed check too; those counts must have the baseline taken off already.
QString sarifLog(const CheckReport &report, const QStringList &results, const QStringList &notifications)
{
    QStringList ruleObjects;
    for (const Rule &rule : rules()) {
        // The rule's row says it all: its summary, why it matters, and its page's help.
        const QString markdown = ruleHelpMarkdown(rule);
        ruleObjects << JsonObject()
                           .string("id", QString(QLatin1StringView(rule.id)))
                           .json("shortDescription",
                               JsonObject().string("text", QString::fromUtf8(rule.summary)).toString())
                           .json("fullDescription", JsonObject().string("text", QString::fromUtf8(rule.why)).toString())
                           .json("help", JsonObject().string("text", markdown).string("markdown", markdown).toString())
                           .toString();
    }
    const QString driver = JsonObject()
                               .string("name", u"tarnwell"_s)
                               .string("version", QStringLiteral(TARNWELL_VERSION))
                               .json("rules", jsonArray(ruleObjects))
                               .toString();
    // The exit code follows the order used at the end of runCheck: a path that could not be read
    // outweighs findings.
    const QString invocation = JsonObject()
                                   .boolean("executionSuccessful", notifications.isEmpty())
                                   .number("exitCode",
                                       report.unreadable         ? 2
                                           : report.findings > 0 ? 1
                                                                 : 0)
                                   .json("toolExecutionNotifications", jsonArray(notifications))
                                   .toString();
    const QString run
        = JsonObject()
              .json("tool", JsonObject().json("driver", driver).toString())
              .json("originalUriBaseIds",
                  JsonObject()
                      .json("%SRCROOT%",
                          JsonObject()
                              .string(
                                  "uri", QUrl::fromLocalFile(QDir::currentPath() + u'/').toString(QUrl::FullyEncoded))
                              .toString())
                      .toString())
              .string("columnKind", u"utf16CodeUnits"_s)
              .json("invocations", jsonArray({ invocation }))
              .json("results", jsonArray(results))
              .toString();
    return JsonObject()
               .string("$schema",
                   u"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json"_s)
               .string("version", u"2.1.0"_s)
               .json("runs", jsonArray({ run }))
               .toString()
        + u'\n';
}

// Checks the arguments first, then reads standard input and the baseline, so a wrong argument is
// refused without waiting on a pipe and a bad baseline before a long check. Gives 0 without
// findings, 1 with some, and kFailed when a path could not be read or the output could not be
// written.
int runCheck(const QCommandLineParser &parser, const CheckCommandOptions &o, const QCommandLineOption &ascii)
{
    CheckOptions options;
    if (parser.isSet(o.format)) {
        const QString name = parser.value(o.format);
        const auto it = std::find_if(std::begin(kFormats), std::end(kFormats),
            [&name](const FormatName &f) { return name == QLatin1StringView(f.name); });
        if (it == std::end(kFormats))
            return refuse(dashed(o.format) + u": '"_s + name + u"' is not a format ("_s + formatNames(u", ") + u')');
        options.format = it->format;
    }
    if (parser.isSet(o.codePage)) {
        const QString value = parser.value(o.codePage);
        bool number = false;
        const int codePage = value.toInt(&number);
        if (!number || !isSupportedCodePage(codePage))
            return refuse(dashed(o.codePage) + u": '"_s + value
                + u"' is not a code page of VB files (1250-1258, 874, 932, 936, 949, 950)"_s);
        options.codePage = codePage;
    }
    options.fix = parser.isSet(o.fix);
    options.ascii = parser.isSet(ascii);
    options.inPlace = parser.isSet(o.inPlace);
    // Any format given along with the fix option is refused, text included, since standard output
    // then carries the diff.
    if (options.fix && parser.isSet(o.format))
        return refuse(QStringLiteral("%1 prints a diff: leave %2 out").arg(dashed(o.fix), dashed(o.format)));
    if (parser.isSet(o.maxSize)) {
        const std::optional<qint64> size = sizeNamed(parser.value(o.maxSize));
        if (!size)
            return refuse(dashed(o.maxSize) + u": '"_s + parser.value(o.maxSize)
                + u"' is not a size (bytes, or a number of KB, MB or GB)"_s);
        options.maxSize = *size;
    }
    // The rules by their ids: an id that names none is a wrong argument.
    for (const QCommandLineOption *option : { &o.select, &o.ignore }) {
        if (!parser.isSet(*option))
            continue;
        // Ids are separated by commas, with spaces around them allowed and empty parts skipped:
        // "magic-number, non-ascii-text" gives two ids.
        QStringList ids;
        for (const QString &id : parser.value(*option).split(u',', Qt::SkipEmptyParts)) {
            if (!ruleNamed(id.trimmed()))
                return refuse(dashed(*option) + u": '"_s + id.trimmed() + u"' is not a rule (see tarnwell --help)"_s);
            ids << id.trimmed();
        }
        (option == &o.select ? options.select : options.ignore) = ids;
    }
    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty())
        return refuse(
            QStringLiteral("%1 needs the files or folders to check (- for standard input)").arg(dashed(o.check)));
    // Standard input can be read only once, so a second "-" would have nothing left to check.
    if (options.paths.count(u"-"_s) > 1)
        return refuse(u"- (standard input) is given more than once"_s);

    // A pipe or a device named is refused before it is read: reading it could wait for ever.
    const bool unwritable = options.inPlace && dropUnwritablePaths(&options.paths);
    QByteArray input;
    if (options.paths.contains(u"-"_s)) {
        std::variant<QByteArray, QString> read = readStandardInput(options.maxSize);
        if (const QString *why = std::get_if<QString>(&read))
            return refuse(*why);
        input = std::get<QByteArray>(std::move(read));
    }

    std::optional<Baseline> baseline;
    if (parser.isSet(o.baseline)) {
        QFile file(parser.value(o.baseline));
        if (!file.open(QIODevice::ReadOnly))
            return refuse(dashed(o.baseline) + u": "_s + file.fileName() + u": "_s + file.errorString());
        QString why;
        baseline = readBaseline(file.readAll(), &why);
        if (!baseline)
            return refuse(dashed(o.baseline) + u": "_s + file.fileName() + u": "_s + why);
    }
    // The fixes work on the whole report, so nothing is streamed here. The baseline is applied
    // before runFixes sees the report, and a path dropped earlier as unwritable makes the status 2
    // whatever runFixes returns.
    if (options.fix) {
        CheckReport report = checkOptions(options, input);
        if (baseline)
            applyBaseline(report, *baseline);
        const int status = runFixes(report, options);
        return unwritable ? 2 : status;
    }
    // Each file said as soon as it is checked and let go: a large tree costs what a few of its
    // files cost, not the tree. Each file's piece goes into its own place; whichever thread finds
    // the writing free takes the pieces that are ready, in order, and writes them.
    QMutex mutex; // the tally, the errors, SARIF's results
    // The flag hands the bytes over: the thread that made them fills them while ready is false,
    // and the writing thread takes them only once it has seen true. That is why the bytes
    // themselves need no lock.
    struct Piece {
        QByteArray bytes;
        std::atomic<bool> ready = false;
    };
    // The places of the next files after the last written, in a ring: a file further on than that
    // waits for a place (the file the output waits for never does).
    constexpr qsizetype kPlaces = 1024;
    // A file's place is its number modulo 1024, so file 1030 shares place 6 with file 6 and may
    // fill it only once file 6 has been taken, that is, when printed is at least 7.
    const std::unique_ptr<Piece[]> pieces = std::make_unique<Piece[]>(kPlaces);
    std::atomic<qsizetype> printed = 0; // the pieces before it are written (or waiting in unwritten)
    std::atomic<bool> writing = false;  // a thread is taking pieces; it alone touches unwritten
    QByteArray unwritten;               // in order, not yet written
    std::mutex behindMutex;
    std::condition_variable behind;   // the output has moved on
    std::atomic<int> waiting = 0;     // threads waiting for it
    constexpr qsizetype kAhead = 256; // files said beyond the output before one waits
    // Read and restarted only by the thread that holds the writing flag, so it needs no lock.
    QElapsedTimer sinceWritten;
    sinceWritten.start();
    // Once false it stays false. The check still runs to its end after a failed write, and the
    // failure is given as the exit status then.
    std::atomic<bool> written = true;
    QList<QStringList> results, notifications;
    Tally tally;
    qsizetype heldBack = 0;
    CheckRequest request = requestOf(options, input);
    // The callback takes all it needs from each file as it comes; after the run only the counts of
    // the returned report are used, not its files.
    request.stream = true;
    // Keyed by the file's number, so the errors come out in file order although the threads finish
    // in any order.
    QMap<qsizetype, QString> fileErrors; // of the files that cannot be read, said after the others (text)
    // Takes the pieces ready from `printed` on, as long as one is there and no other thread takes
    // them. A piece made ready while another thread was taking is seen by that thread once it has
    // let go (the flag's and the pieces' order is one order for all threads).
    const auto writeReady = [&](qsizetype count) {
        // Suppose thread A stops at piece 5, which is not ready. B makes it ready, finds the flag
        // taken and returns. A lets go of the flag, and the loop's step reads printed as 5 and
        // tests that piece again, so it is taken now. Without this second look, piece 5 would lie
        // there until another file came along.
        for (qsizetype next = printed.load(); next < count && pieces[next % kPlaces].ready.load();
             next = printed.load()) {
            if (writing.exchange(true))
                return; // the thread taking them will see this one
            // Read again under the flag, as another thread may have moved it on between the loop's
            // test and the exchange. The pieces may then be gone already, in which case the loop
            // below takes none.
            qsizetype p = printed.load();
            const qsizetype before = p;
            for (; p < count && pieces[p % kPlaces].ready.load(); ++p) {
                unwritten += std::exchange(pieces[p % kPlaces].bytes, QByteArray());
                pieces[p % kPlaces].ready.store(false);
            }
            // Moved on only after the bytes are out and the flags are false. Earlier, a thread
            // waiting for the same place one round later could fill it, and have its flag cleared
            // and its output lost.
            printed.store(p);
            if (p > before && waiting.load() > 0) {
                // A waiting thread raises the count and then tests printed, both under this lock.
                // So it either sees the new value or is already waiting when the notice comes;
                // taking the lock closes the gap between its test and its wait.
                const std::lock_guard lock(behindMutex);
                behind.notify_all();
            }
            // A few dozen kilobytes at a time, or after a twentieth of a second at the most; a
            // pipe may keep the writer waiting, while the others go on.
            if (unwritten.size() >= 64 * 1024 || sinceWritten.elapsed() >= 50) {
                sinceWritten.restart();
                // Still under the writing flag, so chunks cannot overtake each other. Threads that
                // finish a file meanwhile leave their piece in the ring and go on.
                if (!printOutUtf8(std::exchange(unwritten, QByteArray())))
                    written = false;
            }
            writing.store(false);
        }
    };
    CheckReport report = checkPaths(request, [&](const CheckReport &all, const CheckedFile &file, qsizetype k) {
        CheckReport one;
        // The renderers ask howRead about the file with this small report, so it must carry the
        // projects as well.
        one.projects = all.projects;
        one.files = { file };
        // A report put together by hand has no total yet, so findings of the file and of its calls
        // are added up before the baseline is applied.
        qsizetype findings = file.fileFindings.size();
        for (const CheckedCall &c : file.calls)
            findings += c.findings.size();
        one.findings = findings;
        if (baseline) {
            // One baseline serves the whole run, so only one thread at a time may use it.
            QMutexLocker lock(&mutex);
            applyBaseline(one, *baseline);
        }
        QString piece;
        QStringList fileResults, fileNotifications;
        switch (options.format) {
        case CheckFormat::Text: piece = textReport(one); break;
        case CheckFormat::Jsonl: piece = jsonlReport(one); break;
        case CheckFormat::Sarif: sarifPieces(one, &fileResults, &fileNotifications); break;
        }
        // Encoded here, on the thread that read the file.
        QByteArray bytes = piece.toUtf8();
        // Frees the text now, as the thread may wait below and would otherwise hold both it and
        // its encoded copy.
        piece = QString();
        {
            QMutexLocker lock(&mutex);
            tally.add(one);
            heldBack += one.heldBack;
            // Gathered for every format but printed only for text: JSON Lines has the error in the
            // file's record, and SARIF in a notification.
            if (!file.error.isEmpty())
                fileErrors.insert(k, u"tarnwell: "_s + shownPath(file.path) + u": "_s + file.error + u'\n');
            if (options.format == CheckFormat::Sarif) {
                // The first file to get here makes room for all of them, under the lock; after
                // that each stores at its own number. SARIF leaves the callback here and never
                // uses the ring.
                if (results.size() < all.fileCount) {
                    results.resize(all.fileCount);
                    notifications.resize(all.fileCount);
                }
                results[k] = std::move(fileResults);
                notifications[k] = std::move(fileNotifications);
                return;
            }
        }
        // Text and JSON Lines go out as soon as the files before have, in order.
        const qsizetype count = all.fileCount;
        // A file far ahead of what is written waits a little for the files before it: a thread the
        // system holds up on an early file would otherwise leave the others' output piling up
        // behind it. Beyond the ring, it waits for its place.
        if (k > printed.load() + kAhead) {
            // With printed at 10, file 300 is past 266 and waits once, for 50 ms at most, while
            // file 1034 must wait until printed reaches 11. The file the output stands at passes
            // both tests, so the others cannot wait on one another for ever. The tally's mutex is
            // no longer held here, so a waiting thread does not stop the others from counting.
            std::unique_lock lock(behindMutex);
            ++waiting;
            if (k > printed.load() + kAhead)
                behind.wait_for(lock, std::chrono::milliseconds(50));
            while (k >= printed.load() + kPlaces)
                behind.wait_for(lock, std::chrono::milliseconds(50));
            --waiting;
        }
        // The bytes go in before the flag is set. From then on the piece belongs to the writing
        // thread and must not be touched here.
        pieces[k % kPlaces].bytes = std::move(bytes);
        pieces[k % kPlaces].ready.store(true);
        writeReady(count);
    });
    // What was too little and too recent to be written in the callback goes out now. After an
    // earlier failure nothing more is written.
    written = written && printOutUtf8(unwritten);
    // The baseline was applied to the one-file reports, so the full report still counts what it
    // held back. With 10 findings of which 4 are held back, 6 remain for the SARIF exit code, the
    // summary and the status; with all 10 held back, the status is 0.
    report.heldBack = heldBack;
    report.findings -= heldBack;
    QString out;
    if (options.format == CheckFormat::Sarif) {
        // Joined by file number, which makes the log the same from run to run however the threads
        // were scheduled.
        QStringList allResults, allNotifications;
        for (qsizetype k = 0; k < results.size(); ++k) {
            allResults += results[k];
            allNotifications += notifications[k];
        }
        out = sarifLog(report, allResults, allNotifications);
    }
    if (!written || !printOut(out))
        return kFailed;
    QString errors;
    if (options.format == CheckFormat::Text)
        for (const QString &error : std::as_const(fileErrors))
            errors += error;
    if (!tell(errors + summaryLine(tally, report)))
        return kFailed;
    // A path that could not be read outweighs findings, so a status of 1 also says that every path
    // was read.
    return report.unreadable ? kFailed : report.findings > 0 ? 1 : 0;
}

QString checkHelp(const CheckCommandOptions &o, const QCommandLineOption &ascii)
{
    const QString indent(19, u' ');
    const auto row = [&indent](const QString &head, const QStringList &lines) {
        // The head is padded to one less than the indent and a space follows, so the text starts
        // in the same column as the lines below it. A head of 5 characters takes 7 with its
        // margin, then 11 blanks and the space make 19. A longer head is not cut and pushes its
        // first line to the right.
        return (u"  "_s + head).leftJustified(indent.size() - 1) + u' ' + lines.join(u'\n' + indent) + u'\n';
    };
    const auto withValue = [](const QCommandLineOption &option) { return dashed(option) + u' ' + option.valueName(); };
    QString help = u'\n'
        + QStringLiteral(
            "%1 reads every MsgBox call of the files, folders and project files (.vbp .vbg .mak .vbproj)\n"
            "given, and warns of what is wrong with them, one line a finding: FILE:LINE:COLUMN: warning:\n"
            "MESSAGE [RULE]. Folders are walked for .bas .cls .frm .ctl .dob .dsr .pag .vba .dcm .vbs .wsf\n"
            ".hta .vb files, and for the VBA projects of Office documents (.xlsm .xlam .xltm .xlsb .docm\n"
            ".dotm .pptm .potm .ppsm .ppam .xls .xla .xlt .doc .dot), each module named BOOK!MODULE; - reads\n"
            "standard input. A summary line goes to standard error. Each file is read in its project (the\n"
            "project file that lists it, else the nearest folder above it holding one, else its repository,\n"
            "else the path given), whose other files lend their declarations and their own MsgBox; a\n"
            "project's files that are not Unicode are read in one code page, the one given or else the one\n"
            "detected over them all. Calls of a MsgBox the project defines are listed as going there and\n"
            "not checked.\n")
              .arg(dashed(o.check))
        + row(withValue(o.format),
            { QStringLiteral("%1: text (the default); JSON Lines, a record for each file").arg(formatNames(u" | ")),
                u"and each call; SARIF 2.1.0, for code-scanning services and SARIF viewers"_s })
        + row(withValue(o.codePage),
            { u"the code page of the files that are not Unicode (1250-1258, 874, 932, 936,"_s,
                u"949, 950), and that the VB editor reads files in; detected when left out"_s })
        + row(dashed(o.fix), { u"print the fixes as a unified diff, for patch -p1 or git apply"_s })
        + row(dashed(ascii), { u"with --fix: also write what the code page cannot hold as ChrW(n)"_s })
        + row(dashed(o.inPlace), { u"with --fix: write the fixes into the files instead"_s })
        + row(withValue(o.baseline),
            { u"the output of an earlier --check --format jsonl: the findings it holds (same file,"_s,
                u"rule and call, wherever the call has moved) are not reported and do not set the"_s,
                u"exit status; new ones do"_s })
        + row(withValue(o.select), { u"check only these rules (their ids, below)"_s })
        + row(withValue(o.ignore), { u"leave these rules out"_s })
        + row(withValue(o.maxSize),
            { u"the most one file or standard input may be (256 MB; bytes, or KB, MB, GB): a"_s,
                u"larger one is an error, read no further than that"_s });
    help += u"\nA finding is silenced where it is meant by a comment at the end of a line of its call, or\n"
            "alone on the line above it: ' tarnwell: ignore (every rule) or ' tarnwell: ignore magic-number,\n"
            "non-ascii-text (Rem too; in any case). The summary counts what is silenced; a comment that\n"
            "silences nothing is an unused-ignore finding.\n"_s;
    help += QStringLiteral(
        "\n%1 mends what has a fix: magic-number becomes VBA's constants (36: vbQuestion + vbYesNo),\n"
        "hidden-character becomes ChrW(n) outside the quotes, and with %2 non-ascii-text too; the other\n"
        "rules have none, as what the author meant is not knowable. Each fix is read back first and must\n"
        "give MsgBox the same prompt, buttons and title, else it is left out with a note. The diff, in\n"
        "each file's own bytes (code page and line ends), goes to standard output, ready for patch -p1\n"
        "or git apply in this folder; the findings, the notes (FILE:LINE:COLUMN: note: not mended: ...)\n"
        "and the summary go to standard error. %3 writes the files instead, through a temporary file\n"
        "and a rename, keeping their mode; never standard input, and never a file changed since it was\n"
        "read. The exit status is that of the check, of the code as it was read, and 2 as well when a\n"
        "file could not be written.\n")
                .arg(dashed(o.fix), dashed(ascii), dashed(o.inPlace));
    help += u"\nThe rules, each a warning at the call's MsgBox:\n"_s;
    for (const Rule &rule : rules()) {
        // The description wrapped under the id, as the rows of the options wrap.
        help += u"  "_s + QLatin1StringView(rule.id) + u'\n';
        QString line = u"      "_s;
        for (const QString &word : QString::fromUtf8(rule.summary).split(u' ')) {
            // A size above 6 means that the line holds a word besides its margin. So the first
            // word is placed whatever its length, and one wider than the help stands alone on its
            // line rather than leaving an empty line before it.
            if (line.size() + 1 + word.size() > kHelpWidth && line.size() > 6) {
                help += line + u'\n';
                line = u"      "_s;
            }
            line += (line.size() > 6 ? u" "_s : QString()) + word;
        }
        help += line + u'\n';
    }
    return help
        + QStringLiteral("\nExit status of %1: 0 no finding; 1 findings; 2 an argument was wrong, or a path could not\n"
                         "be read (everything else is still reported).\n")
              .arg(dashed(o.check));
}

} // namespace tarnwell
