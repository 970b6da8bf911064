/*
 * Carries out the check of MsgBox calls, from the parsed command line to the printed report and
 * the exit status. runCheck turns the arguments into CheckOptions, has checkPaths build one
 * CheckReport, then prints it as text, JSON Lines or SARIF, or hands it to runFixes. The report is
 * built in an order that matters: the files are read and their calls found, findShadows marks the
 * calls that go to the program's own MsgBox, and applyRules checks the rest. Reading and rule
 * checking run on several threads without a lock, as each thread writes to the FileResult it took
 * and the shared counters are atomic.
 */
#include "cli/check.h"

#include "cli/json.h"
#include "reader/meaning.h"
#include "reader/readback.h"
#include "statement/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

struct FormatName {
    const char *name;
    CheckFormat format;
};
// The one table behind parsing the format, the message that refuses an unknown one, and the help.
// A new CheckFormat needs a row here and a case in the switch of runCheck, which would otherwise
// leave the output empty.
constexpr FormatName kFormats[]
    = { { "text", CheckFormat::Text }, { "jsonl", CheckFormat::Jsonl }, { "sarif", CheckFormat::Sarif } };

QString formatNames(QStringView separator)
{
    QStringList names;
    for (const FormatName &f : kFormats)
        names << QLatin1StringView(f.name);
    return names.join(separator);
}

// Takes the last name the option was declared with, so an option with a short and a long name must
// list the long one last to read properly after the two dashes.
QString dashed(const QCommandLineOption &option) { return u"--"_s + option.names().constLast(); }

bool writeOut(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to) == std::size_t(bytes.size());
    // The flush comes first in the condition so that it happens even after a short write. It also
    // has to be checked: fwrite may just fill a buffer, and a full disk or a closed pipe then
    // shows up at the flush.
    return std::fflush(to) == 0 && written;
}

// Gives back the exit status for a wrong argument or a failed write, so that a caller can print
// the reason and leave with a single return statement.
int refuse(const QString &why)
{
    writeOut(stderr, u"tarnwell: "_s + why + u'\n');
    return 2;
}

// The locale is fixed so that the summary reads the same on every machine: 5000 becomes "5,000"
// whatever the user's regional settings.
QString grouped(qsizetype n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); }

QString counted(qsizetype n, const char *one, const char *many)
{
    return grouped(n) + u' ' + QLatin1StringView(n == 1 ? one : many);
}

QByteArray standardInput()
{
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdin), _O_BINARY); // the bytes as they are, line ends and all
#endif
    QByteArray input;
    char chunk[65536];
    // Ends at the first read of zero bytes, which is end of input or an error. Appending by the
    // count read, not as a C string, keeps zero bytes in the input and leaves out the stale tail
    // of a partly filled chunk.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        input.append(chunk, qsizetype(got));
    return input;
}

// Runs each(i) for every file, on all cores: each thread takes the next file not taken, so that the
// work is shared however the sizes fall.
template <class Each> void forEachFile(qsizetype count, Each each)
{
    // The next index to hand out. fetch_add gives each index to exactly one thread: with 3 files
    // and 2 threads, one may get 0 and 2, the other 1, and each stops on drawing a number of 3 or
    // more. The callback must therefore keep to element i, or use atomics for what it shares.
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < count;)
            each(i);
    };
    QThreadPool pool;
    // No more threads than files, and at least one, so that a count of zero is harmless: work then
    // draws index 0, finds it past the end and returns. The loop below starts at 1 because the
    // calling thread is a worker too; with 8 threads wanted, 7 are started.
    const int threads = std::max(1, std::min<int>(QThread::idealThreadCount(), int(count)));
    for (int t = 1; t < threads; ++t)
        pool.start(work);
    work();
    // work and the counter live on this stack frame and are captured by reference, so the function
    // must not return before the last thread is done. The pool is a local one, so the wait covers
    // just these tasks and not others in the program.
    pool.waitForDone();
}

// One file read, decoded and its calls found: the part that runs on many threads at once.
void readFile(FileResult &file, const std::optional<int> &codePage, const QByteArray *input)
{
    QByteArray bytes;
    if (input) {
        bytes = *input;
    } else {
        QFile f(file.path);
        if (!f.open(QIODevice::ReadOnly)) {
            file.error = f.errorString();
            return;
        }
        bytes = f.readAll();
        // readAll returns whatever it got before a failure, so the error has to be asked for
        // separately; without this a half-read file would be checked as though it were whole.
        if (f.error() != QFileDevice::NoError) {
            file.error = f.errorString();
            return;
        }
    }
    file.source = decodeSource(std::move(bytes), codePage);
    if (!file.source.error.isEmpty()) {
        file.error = file.source.error;
        return;
    }
    // Standard input has no file name to judge by, so it is taken as plain code.
    file.kind = input ? SourceKind::Code : sourceKindFor(QFileInfo(file.path).fileName());
    file.code = codeOf(file.source.text, file.kind);
    // Taken before the early return below, because applyRules needs the names declared in all
    // files: a constant may be declared in a module that calls no MsgBox and used in another that
    // does.
    file.declaredVbNames = declaredVbNames(file.code);
    // Most files of a project call no MsgBox: those are not read token by token, nor kept.
    if (!file.code.contains(u"msgbox"_s, Qt::CaseInsensitive)) {
        // Frees the text but leaves source.codePage and source.how, which summaryLine and
        // jsonlReport still use for files without calls.
        file.source.bytes = QByteArray();
        file.source.text = QString();
        file.code = QString();
        return;
    }
    file.found = callsIn(file.code);
    // Built once for the file and then asked for each call, to turn an offset into the line and
    // column that the reports print. The findings and the shadowing are left empty here, to be
    // filled in by applyRules and findShadows.
    const LineIndex lines(file.code);
    file.calls.reserve(file.found.calls.size());
    for (const MsgBoxCall &call : file.found.calls)
        file.calls.append({ call, lines.at(call.offset), {}, {} });
}

// The program's own MsgBox: a Function, Sub or Declare of that name.
struct Definition {
    // An index into report.files, compared in findShadows to tell whether a definition lies in the
    // file being looked at.
    qsizetype file;
    QString where;       // "file:line"
    // Empty with ownFileOnly false means that no project file was found, and the definition then
    // serves every file of the check.
    QString scopeFolder; // the project it serves, where it serves more than its own file
    bool ownFileOnly;
};

// Gives the text from the start of the line up to the offset, without the character at it: in
// "Private Function MsgBox" an offset of 17 gives "Private Function ". Both CR and LF end a line,
// so files with either line end work.
QString lineBefore(QStringView code, qsizetype offset)
{
    qsizetype start = offset;
    while (start > 0 && code[start - 1] != u'\n' && code[start - 1] != u'\r')
        --start;
    return code.sliced(start, offset - start).toString();
}

// The folder of the VB project a module belongs to: the nearest folder above it holding a project
// file, not above the paths given; empty where there is none.
QString projectFolder(const QString &path, const QStringList &roots)
{
    QDir dir = QFileInfo(path).absoluteDir();
    // Climbs one folder at a time, 64 at most. Each folder is searched before it is compared with
    // the roots, so a project file lying directly in a folder given on the command line still
    // counts. At the top of the file system cdUp fails and ends the climb.
    for (int depth = 0; depth < 64; ++depth) {
        if (!dir.entryList({ u"*.vbp"_s, u"*.vbproj"_s, u"*.mak"_s }, QDir::Files).isEmpty())
            return dir.absolutePath();
        if (roots.contains(dir.absolutePath()) || !dir.cdUp())
            break;
    }
    return {};
}

// Whether the call is written VBA.MsgBox, Interaction.MsgBox: VBA's own, whatever the program defines.
bool qualified(QStringView code, qsizetype offset)
{
    // Steps back over spaces and tabs to the character before the name, so "VBA. MsgBox" counts as
    // qualified too. At the very start of the code there is nothing before the name, and the
    // answer is false.
    qsizetype i = offset;
    while (i > 0 && (code[i - 1] == u' ' || code[i - 1] == u'\t'))
        --i;
    return i > 0 && (code[i - 1] == u'.' || code[i - 1] == u'!');
}

void findShadows(CheckReport &report, const CheckOptions &options)
{
    QStringList roots;
    for (const QString &path : options.paths)
        roots << QFileInfo(path).absoluteFilePath();
    // Filled completely by the first loop and left alone by the second, which keeps pointers into
    // it; appending there could move the elements and leave those pointers dangling.
    QList<Definition> definitions;
    for (qsizetype i = 0; i < report.files.size(); ++i) {
        const FileResult &file = report.files[i];
        if (!file.error.isEmpty() || file.found.definitions.isEmpty())
            continue;
        const LineIndex lines(file.code);
        for (qsizetype offset : file.found.definitions) {
            const QString before = lineBefore(file.code, offset);
            const bool isPrivate = before.contains(u"private"_s, Qt::CaseInsensitive);
            // A module's Public MsgBox serves its project; a method of a class or a form, and a
            // script's or a VB.NET file's function, its own code.
            const QString suffix = QFileInfo(file.path).suffix().toLower();
            const bool module
                = file.path != u"-" && file.kind == SourceKind::Code && suffix != u"vbs" && suffix != u"vb";
            // The project folder is looked up just for definitions that reach beyond their file,
            // which spares the walk up the folders for the others. A Public function in a .bas
            // file gets its folder; the same function in a .vbs file gets an empty one and
            // ownFileOnly.
            definitions.append({ i, file.path + u':' + QString::number(lines.at(offset).line),
                module && !isPrivate ? projectFolder(file.path, roots) : QString(), !module || isPrivate });
        }
    }
    if (definitions.isEmpty())
        return;
    for (qsizetype i = 0; i < report.files.size(); ++i) {
        FileResult &file = report.files[i];
        const QString absolute = QFileInfo(file.path).absoluteFilePath();
        const Definition *serving = nullptr;
        // A definition in the file itself wins over one from elsewhere, whatever its scope.
        // Failing that, the first that reaches this file is used, in the order of the report.
        for (const Definition &d : definitions)
            if (d.file == i) {
                serving = &d;
                break;
            }
        if (!serving)
            for (const Definition &d : definitions)
                if (!d.ownFileOnly && (d.scopeFolder.isEmpty() || absolute.startsWith(d.scopeFolder + u'/'))) {
                    serving = &d;
                    break;
                }
        if (!serving)
            continue;
        for (CallResult &c : file.calls)
            if (!qualified(file.code, c.call.offset))
                c.shadowed = serving->where;
    }
}

void applyRules(CheckReport &report)
{
    // The vb… names the rules would call unknown, looked for among the program's declarations.
    QSet<QString> asked, declared;
    // Two passes are needed before any rule runs, as a name used in one file may be declared in a
    // later one. Names are gathered in lower case because VB ignores case; the second pass looks
    // names up as they stand, so declaredVbNames has to supply them in lower case.
    for (const FileResult &file : std::as_const(report.files))
        for (const CallResult &c : file.calls)
            if (c.shadowed.isEmpty())
                for (const QString &name : undefinedNames(c.call, file.code))
                    asked.insert(name.toLower());
    for (const FileResult &file : std::as_const(report.files))
        for (const QString &name : file.declaredVbNames)
            if (asked.contains(name))
                declared.insert(name);
    // Added to from several threads, hence atomic. It is copied into the report once forEachFile
    // has returned and no thread can still be counting.
    std::atomic<qsizetype> findings = 0;
    forEachFile(report.files.size(), [&](qsizetype i) {
        FileResult &file = report.files[i];
        if (!file.error.isEmpty() || file.calls.isEmpty())
            return;
        RuleContext context;
        // A file in Unicode keeps its text only in ASCII, whatever the code page the editor reads in.
        context.codePage = context.decodedFrom = file.source.codePage;
        context.unicodeRead = unicodeReadWhereItRuns(QFileInfo(file.path).fileName(), file.source, file.kind);
        context.declared = declared;
        for (CallResult &c : file.calls) {
            // A call that goes to the program's own MsgBox keeps an empty list of findings, since
            // VBA's rules say nothing about what that function does with its arguments.
            if (!c.shadowed.isEmpty())
                continue;
            c.findings = findingsOf(c.call, file.code, context);
            findings += c.findings.size();
        }
    });
    report.findings = findings;
}

QString location(const FileResult &file, const CallResult &c)
{
    return QStringLiteral("%1:%2:%3").arg(file.path).arg(c.at.line).arg(c.at.column);
}

// Keeps an absent value apart from an empty one: no value gives null, while an empty string gives
// a quoted empty string.
QString nullOr(const std::optional<QString> &text) { return text ? jsonString(*text) : u"null"_s; }

QString callJson(const FileResult &file, const CallResult &c)
{
    const CallReading r = readBack(c.call);
    QStringList fields;
    const auto field = [&fields](const char *name, const QString &json) {
        fields << jsonString(QLatin1StringView(name)) + u':' + json;
    };
    field("file", jsonString(file.path));
    field("line", QString::number(c.at.line));
    field("column", QString::number(c.at.column));
    // A call that could not be read has no arguments to show, so its record ends early with the
    // error in place of the prompt, buttons, title and findings. Readers of the output must not
    // expect those fields in every record.
    if (!c.call.error.isEmpty()) {
        field("error", jsonString(c.call.error.message));
        field("shadowed", c.shadowed.isEmpty() ? u"null"_s : jsonString(c.shadowed));
        return u'{' + fields.join(u',') + u'}';
    }
    field("prompt", nullOr(c.call.prompt.value));
    field("buttons", c.call.buttons.value ? QString::number(*c.call.buttons.value) : u"null"_s);
    field("title", nullOr(c.call.title.value));
    field("parts", r.meaning ? jsonList(r.meaning->parts) : u"null"_s);
    field("unknown", r.unknown.isEmpty() ? u"null"_s : jsonString(r.unknown.join(u"; "_s)));
    QStringList findings;
    for (const Finding &f : c.findings)
        findings << QStringLiteral("{\"rule\":%1,\"message\":%2}").arg(jsonString(f.rule), jsonString(f.message));
    field("findings", u'[' + findings.join(u',') + u']');
    field("shadowed", c.shadowed.isEmpty() ? u"null"_s : jsonString(c.shadowed));
    return u'{' + fields.join(u',') + u'}';
}

// A path as a URI reference: relative ones stay relative (to the folder the command ran in, as
// SARIF viewers resolve them), absolute ones become file: URIs.
QString uriOf(const QString &path)
{
    if (QDir::isAbsolutePath(path))
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // Percent-encodes the path but leaves the slashes, so that it stays a path: "My Code/a.bas"
    // becomes "My%20Code/a.bas". Native separators are turned into slashes first, since a
    // backslash would be encoded as a character of the name.
    return QString::fromLatin1(QUrl::toPercentEncoding(QDir::fromNativeSeparators(path), "/"));
}

} // namespace

CheckReport checkPaths(const CheckOptions &options)
{
#if defined(__GLIBC__)
    // Each thread's heap grows through mprotect, which takes the process's memory map for itself:
    // grown a few pages per file, the threads wait on each other's growth more than they read (a
    // tree of 5,000 files took three times as long). Grown 64 MB at a time (address space, not
    // memory), they do not.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
    CheckReport report;
    const QList<FoundFile> found = filesToRead(options.paths);
    report.files.resize(found.size());
    QByteArray input;
    bool readsInput = false;
    // Runs on this thread before the workers start, so that they share a finished, unchanging
    // buffer. Standard input can be drained once; a second read would find it empty, which is what
    // readsInput prevents.
    for (qsizetype i = 0; i < found.size(); ++i) {
        report.files[i].path = found[i].path;
        report.files[i].error = found[i].error;
        if (found[i].path == u"-" && found[i].error.isEmpty() && !readsInput) {
            input = standardInput();
            readsInput = true;
        }
    }
    forEachFile(report.files.size(), [&](qsizetype i) {
        FileResult &file = report.files[i];
        if (file.error.isEmpty())
            readFile(file, options.codePage, file.path == u"-" ? &input : nullptr);
    });
    for (const FileResult &file : std::as_const(report.files))
        report.unreadable = report.unreadable || !file.error.isEmpty();
    // Must come before applyRules, which passes over the calls marked here; the other way round
    // they would be given findings and counted.
    findShadows(report, options);
    applyRules(report);
    return report;
}

QString textReport(const CheckReport &report)
{
    QString out;
    for (const FileResult &file : report.files)
        for (const CallResult &c : file.calls)
            for (const Finding &f : c.findings)
                out += QStringLiteral("%1: warning: %2 [%3]\n").arg(location(file, c), f.message, f.rule);
    return out;
}

QString summaryLine(const CheckReport &report)
{
    qsizetype calls = 0, files = 0, shadowed = 0, unreadableCalls = 0, unreadable = 0;
    // Counts files by code page and by how it was settled, so the same code page reached in two
    // ways gives two groups. Files read as plain UTF-8 are left out further down, as there is
    // nothing to tell the user about them.
    QMap<std::pair<int, QString>, qsizetype> readAs;
    for (const FileResult &file : report.files) {
        if (!file.error.isEmpty()) {
            ++unreadable;
            continue;
        }
        ++files;
        calls += file.calls.size();
        for (const CallResult &c : file.calls) {
            shadowed += c.shadowed.isEmpty() ? 0 : 1;
            unreadableCalls += c.call.error.isEmpty() ? 0 : 1;
        }
        if (file.source.how != u"utf-8")
            ++readAs[{ file.source.codePage, file.source.how }];
    }
    QString line = QStringLiteral("%1 in %2, %3")
                       .arg(counted(calls, "call", "calls"), counted(files, "file", "files"),
                           counted(report.findings, "finding", "findings"));
    QStringList notes;
    if (shadowed)
        notes << QStringLiteral("%1 to the program's own MsgBox").arg(counted(shadowed, "call goes", "calls go"));
    if (unreadableCalls)
        notes << QStringLiteral("%1 not be read").arg(counted(unreadableCalls, "call could", "calls could"));
    if (unreadable)
        notes << QStringLiteral("%1 not be read").arg(counted(unreadable, "path could", "paths could"));
    QList<std::pair<qsizetype, std::pair<int, QString>>> groups;
    for (auto it = readAs.cbegin(); it != readAs.cend(); ++it)
        groups.append({ it.value(), it.key() });
    // Largest group first; the stable sort leaves groups of equal size in the map's order, so the
    // line is the same from run to run. The noun is written for the first group alone: with groups
    // of 5 and 3 it reads "5 files read as ..., 3 as ...".
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList encodings;
    for (const auto &[count, key] : groups)
        encodings << QStringLiteral("%1 as %2 (%3)")
                         .arg(encodings.isEmpty() ? counted(count, "file read", "files read") : grouped(count),
                             codePageName(key.first), key.second);
    if (!encodings.isEmpty())
        notes << encodings.join(u", "_s);
    if (!notes.isEmpty())
        line += u"; "_s + notes.join(u"; "_s);
    return line + u'\n';
}

QString jsonlReport(const CheckReport &report)
{
    QString out;
    // Each file's record comes before those of its calls, and a file that could not be read gets a
    // record with its error and no calls. Each record is a whole JSON object on its own line, so
    // the output can be read as a stream.
    for (const FileResult &file : report.files) {
        if (!file.error.isEmpty()) {
            out += QStringLiteral("{\"file\":%1,\"error\":%2}\n").arg(jsonString(file.path), jsonString(file.error));
            continue;
        }
        out += QStringLiteral("{\"file\":%1,\"encoding\":%2,\"how\":%3,\"calls\":%4}\n")
                   .arg(jsonString(file.path), jsonString(codePageName(file.source.codePage)),
                       jsonString(file.source.how))
                   .arg(file.calls.size());
        for (const CallResult &c : file.calls)
            out += callJson(file, c) + u'\n';
    }
    return out;
}

QString sarifReport(const CheckReport &report)
{
    QStringList ruleObjects;
    QHash<QString, int> ruleIndex;
    for (const Rule &rule : rules()) {
        // The size is taken before the insertion, so the ids get 0, 1, 2 and so on, matching their
        // places in the rules array. That holds as long as no id occurs twice.
        ruleIndex.insert(QLatin1StringView(rule.id), int(ruleIndex.size()));
        ruleObjects << QStringLiteral("{\"id\":%1,\"shortDescription\":{\"text\":%2}}")
                           .arg(
                               jsonString(QLatin1StringView(rule.id)), jsonString(QString::fromUtf8(rule.description)));
    }
    QStringList results, notifications;
    for (const FileResult &file : report.files) {
        const QString artifact = QStringLiteral("{\"uri\":%1}").arg(jsonString(uriOf(file.path)));
        if (!file.error.isEmpty()) {
            // Unreadable files go among the tool's notifications, not the results, and a single
            // one is enough to make executionSuccessful false below.
            notifications << QStringLiteral("{\"level\":\"error\",\"message\":{\"text\":%1},\"locations\":[{"
                                            "\"physicalLocation\":{\"artifactLocation\":%2}}]}")
                                 .arg(jsonString(file.path + u": "_s + file.error), artifact);
            continue;
        }
        // A finding's rule must be one of those listed by rules(): for an unknown id the lookup
        // gives 0, and the result would point at the first rule.
        for (const CallResult &c : file.calls)
            for (const Finding &f : c.findings)
                results << QStringLiteral(
                    "{\"ruleId\":%1,\"ruleIndex\":%2,\"level\":\"warning\",\"message\":{\"text\":%3},"
                    "\"locations\":[{\"physicalLocation\":{\"artifactLocation\":%4,\"region\":{"
                    "\"startLine\":%5,\"startColumn\":%6}}}]}")
                               .arg(jsonString(f.rule))
                               .arg(ruleIndex.value(f.rule))
                               .arg(jsonString(f.message), artifact)
                               .arg(c.at.line)
                               .arg(c.at.column);
    }
    return QStringLiteral("{\"$schema\":\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
                          "sarif-schema-2.1.0.json\",\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{"
                          "\"name\":\"tarnwell\",\"version\":\"%1\",\"rules\":[%2]}},\"columnKind\":"
                          "\"utf16CodeUnits\",\"invocations\":[{\"executionSuccessful\":%3,"
                          "\"toolExecutionNotifications\":[%4]}],\"results\":[%5]}]}\n")
        .arg(QStringLiteral(TARNWELL_VERSION), ruleObjects.join(u','), notifications.isEmpty() ? u"true"_s : u"false"_s,
            notifications.join(u','), results.join(u','));
}

// Lets the caller refuse options that mean nothing without the check itself. No value means that
// nothing is amiss; otherwise the text names the first stray option in the order of o.all().
std::optional<QString> strayCheckOption(const QCommandLineParser &parser, const CheckCommandOptions &o)
{
    if (parser.isSet(o.check))
        return std::nullopt;
    for (const QCommandLineOption &option : o.all())
        if (parser.isSet(option))
            return QStringLiteral("%1 goes with %2").arg(dashed(option), dashed(o.check));
    return std::nullopt;
}

int runCheck(const QCommandLineParser &parser, const CheckCommandOptions &o, const QCommandLineOption &ascii)
{
    QStringList ours;
    for (const QCommandLineOption &option : o.all())
        ours << option.names();
    ours << ascii.names();
    // optionNames lists an option once for each time it was given, so a count above 1 is a repeat.
    // It is refused because value() would quietly use the last one.
    for (const QString &name : parser.optionNames()) {
        if (!ours.contains(name))
            return refuse(QStringLiteral("--%1 does not go with %2").arg(name, dashed(o.check)));
        if (parser.optionNames().count(name) > 1)
            return refuse(QStringLiteral("--%1 is given more than once").arg(name));
    }
    CheckOptions options;
    if (parser.isSet(o.format)) {
        const QString name = parser.value(o.format);
        const auto it = std::find_if(std::begin(kFormats), std::end(kFormats),
            [&name](const FormatName &f) { return name == QLatin1StringView(f.name); });
        if (it == std::end(kFormats))
            return refuse(
                QStringLiteral("%1: '%2' is not a format (%3)").arg(dashed(o.format), name, formatNames(u", ")));
        options.format = it->format;
    }
    if (parser.isSet(o.codePage)) {
        const QString value = parser.value(o.codePage);
        bool number = false;
        const int codePage = value.toInt(&number);
        if (!number || !isSupportedCodePage(codePage))
            return refuse(QStringLiteral("%1: '%2' is not a code page of VB files (1250-1258, 874, 932, 936, 949, 950)")
                              .arg(dashed(o.codePage), value));
        options.codePage = codePage;
    }
    options.fix = parser.isSet(o.fix);
    options.ascii = parser.isSet(ascii);
    options.inPlace = parser.isSet(o.inPlace);
    // These two alter how fixes are made, so alone they are an error, not ignored. When both are
    // given without the fix option, the message names the ascii one.
    if ((options.ascii || options.inPlace) && !options.fix)
        return refuse(QStringLiteral("%1 goes with %2").arg(dashed(options.ascii ? ascii : o.inPlace), dashed(o.fix)));
    if (options.fix && parser.isSet(o.format))
        return refuse(QStringLiteral("%1 prints a diff: leave %2 out").arg(dashed(o.fix), dashed(o.format)));
    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty())
        return refuse(
            QStringLiteral("%1 needs the files or folders to check (- for standard input)").arg(dashed(o.check)));
    if (options.paths.count(u"-"_s) > 1)
        return refuse(u"- (standard input) is given more than once"_s);

    const CheckReport report = checkPaths(options);
    // The same report serves the fixes, but from here their output and exit status are up to
    // runFixes.
    if (options.fix)
        return runFixes(report, options);
    QString out;
    switch (options.format) {
    case CheckFormat::Text: out = textReport(report); break;
    case CheckFormat::Jsonl: out = jsonlReport(report); break;
    case CheckFormat::Sarif: out = sarifReport(report); break;
    }
    if (!writeOut(stdout, out))
        return refuse(u"cannot write to standard output"_s);
    // The text report has no place for files that could not be read, so they are named on standard
    // error; the JSON Lines and SARIF reports carry them in their own records.
    QString errors;
    if (options.format == CheckFormat::Text)
        for (const FileResult &file : report.files)
            if (!file.error.isEmpty())
                errors += QStringLiteral("tarnwell: %1: %2\n").arg(file.path, file.error);
    writeOut(stderr, errors + summaryLine(report));
    // An unreadable path outweighs findings: with 3 findings and one file that would not open the
    // status is 2, so a script does not take a partial check for a complete one.
    return report.unreadable ? 2 : report.findings > 0 ? 1 : 0;
}

QString checkHelp(const CheckCommandOptions &o, const QCommandLineOption &ascii)
{
    const QString indent(19, u' ');
    const auto row = [&indent](const QString &head, const QStringList &lines) {
        // Pads the head to 18 characters and adds a space, so the text starts after 19 and lines
        // up with the indented lines below it. A head longer than that is not cut; it pushes its
        // first line to the right.
        return (u"  "_s + head).leftJustified(indent.size() - 1) + u' ' + lines.join(u'\n' + indent) + u'\n';
    };
    const auto withValue = [](const QCommandLineOption &option) { return dashed(option) + u' ' + option.valueName(); };
    QStringList ruleRows;
    QString help = QStringLiteral("\nUsage: tarnwell %1 [%2] [%3] [%4 [%5] [%6]] PATH...\n\n")
                       .arg(dashed(o.check), withValue(o.format), withValue(o.codePage), dashed(o.fix), dashed(ascii),
                           dashed(o.inPlace))
        + QStringLiteral(
            "%1 reads every MsgBox call of the files and folders given (folders walked for .bas .cls .frm\n"
            ".ctl .dob .dsr .pag .vba .vbs .wsf .hta .vb files; - for standard input) and warns of what is\n"
            "wrong with them, one line a finding: FILE:LINE:COLUMN: warning: MESSAGE [RULE]. A summary line\n"
            "goes to standard error. A file with a byte-order mark, or valid UTF-8, is read as Unicode; any\n"
            "other in the code page given, or else the one detected. Calls of a MsgBox the files define\n"
            "themselves are listed as going there and not checked.\n")
              .arg(dashed(o.check))
        + row(withValue(o.format),
            { QStringLiteral("%1: text (the default); JSON Lines, a record for each file").arg(formatNames(u" | ")),
                u"and each call; SARIF 2.1.0, for code-scanning services and SARIF viewers"_s })
        + row(withValue(o.codePage),
            { u"the code page of the files that are not Unicode (1250-1258, 874, 932, 936,"_s,
                u"949, 950), and that the VB editor reads files in; detected when left out"_s })
        + row(dashed(o.fix), { u"print the fixes as a unified diff, for patch -p1 or git apply"_s })
        + row(dashed(ascii), { u"with --fix: also write what the code page cannot hold as ChrW(n)"_s })
        + row(dashed(o.inPlace), { u"with --fix: write the fixes into the files instead"_s });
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
        for (const QString &word : QString::fromUtf8(rule.description).split(u' ')) {
            // Breaks before a word that would take the line past 98 characters: at 40 a word of 57
            // still fits, one of 58 does not. A size above 6 means the line holds more than its
            // indent, so an overlong word gets a line to itself without an empty one before it.
            if (line.size() + 1 + word.size() > 98 && line.size() > 6) {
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
