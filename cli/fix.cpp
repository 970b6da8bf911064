#include "cli/fix.h"

#include "cli/check.h"
#include "cli/diff.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

void writeError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int refuse(const QString &why)
{
    writeError(u"tarnwell: "_s + why + u'\n');
    return 2;
}

QString counted(qsizetype n, const char *one, const char *many)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n) + u' ' + QLatin1StringView(n == 1 ? one : many);
}

} // namespace

namespace {

FileFix inBytes(const SourceText &source, const QList<MsgBoxCall> &calls, const QList<CallFix> &fixes)
{
    FileFix result;
    result.fixed = source.bytes;
    QList<TextEdit> edits;
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        for (const FixNote &note : fixes[i].notes)
            result.notes.append({ calls[i].offset, note });
        if (fixes[i].edits.isEmpty())
            continue;
        ++result.mendedCalls;
        for (const CodeEdit &e : fixes[i].edits)
            edits.append({ e.start, e.end, e.replacement });
    }
    if (edits.isEmpty())
        return result;
    // A call inside another's arguments has its edits among the other's.
    std::stable_sort(
        edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.start < b.start; });
    QString why;
    if (const std::optional<QByteArray> bytes = replaceSpans(source, edits, &why)) {
        result.fixed = *bytes;
    } else {
        result.error = why;
        result.mendedCalls = 0;
    }
    return result;
}

} // namespace

FileFix fixFile(const SourceText &source, QStringView code, const QList<MsgBoxCall> &calls,
    const QList<QStringList> &rules, const FixOptions &options)
{
    return inBytes(source, calls, fixesOf(code, calls, rules, options));
}

FileFix fixFile(const SourceText &source, QStringView code, const QList<MsgBoxCall> &calls,
    const QList<QList<Finding>> &findings, const FixOptions &options)
{
    return inBytes(source, calls, fixesOf(code, calls, findings, options));
}

bool replaceFile(const QString &path, const QByteArray &was, const QByteArray &bytes, QString *why)
{
    QFile now(path);
    if (!now.open(QIODevice::ReadOnly)) {
        *why = u"cannot be read again: %1"_s.arg(now.errorString());
        return false;
    }
    if (now.readAll() != was) {
        *why = u"changed since it was read: left as it is"_s;
        return false;
    }
    // The owner's, group's and others' bits: the "user" ones say what this process may do.
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    const QFile::Permissions mode = now.permissions() & ~userBits;
    now.close();
    // QSaveFile writes beside the file and renames over it; the new file gets the old one's mode,
    // with the owner's write bit it needed to be written, which a read-only file gets back.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *why = u"cannot be written: %1"_s.arg(file.errorString());
        return false;
    }
    if ((QFile::permissions(path) & ~userBits) != mode && !QFile::setPermissions(path, mode)) {
        *why = u"written, but its mode could not be set back"_s;
        return false;
    }
    return true;
}

int runFixes(const CheckReport &report, const CheckOptions &options)
{
    if (options.inPlace && options.paths.contains(u"-"_s))
        return refuse(u"--in-place does not write standard input: leave out - or --in-place"_s);
    const FixOptions fixOptions { options.ascii };
    QByteArray diffs;
    QString said = textReport(report);
    qsizetype mendedCalls = 0, mendedFiles = 0;
    bool unwritten = false;
    for (const CheckedFile &file : report.files) {
        if (!file.error.isEmpty()) {
            said += u"tarnwell: "_s + file.path + u": "_s + file.error + u'\n';
            continue;
        }
        QList<MsgBoxCall> calls;
        QList<QList<Finding>> findings;
        for (const CheckedCall &c : file.calls) {
            calls.append(c.call);
            findings.append(c.findings);
        }
        const FileFix fix = fixFile(file.source, file.code, calls, findings, fixOptions);
        if (!fix.notes.isEmpty()) {
            const LineIndex lines(file.source.text);
            for (const CallNote &n : fix.notes) {
                const LineColumn at = lines.at(n.offset);
                said += file.path + u':' + QString::number(at.line) + u':' + QString::number(at.column) + u": note: "_s
                    + n.note.message + u" ["_s + n.note.rule + u"]\n"_s;
            }
        }
        if (!fix.error.isEmpty()) {
            said += u"tarnwell: "_s + file.path + u": not mended: "_s + fix.error + u'\n';
            continue;
        }
        if (fix.mendedCalls == 0)
            continue;
        if (options.inPlace) {
            QString why;
            if (!replaceFile(file.path, file.source.bytes, fix.fixed, &why)) {
                said += u"tarnwell: "_s + file.path + u": "_s + why + u'\n';
                unwritten = true;
                continue;
            }
        } else {
            diffs
                += unifiedDiff(file.source.bytes, fix.fixed, file.path == u"-" ? QByteArray("-") : diffPath(file.path));
        }
        mendedCalls += fix.mendedCalls;
        ++mendedFiles;
    }
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdout), _O_BINARY); // the diff in the files' own bytes and line ends
#endif
    const bool printed
        = std::fwrite(diffs.constData(), 1, std::size_t(diffs.size()), stdout) == std::size_t(diffs.size())
        && std::fflush(stdout) == 0;
    said += summaryLine(report);
    said += QStringLiteral("%1 mended in %2%3\n")
                .arg(counted(mendedCalls, "call", "calls"), counted(mendedFiles, "file", "files"),
                    options.inPlace ? u", written in place"_s : QString());
    writeError(said);
    if (!printed)
        return refuse(u"cannot write to standard output"_s);
    return report.unreadable || unwritten ? 2 : report.findings > 0 ? 1 : 0;
}

} // namespace tarnwell
