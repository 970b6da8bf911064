#include "cli/fix.h"

#include "cli/check.h"
#include "cli/diff.h"
#include "cli/streams.h"

#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell {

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
    QMap<int, qsizetype> reencoded;
    bool unwritten = false;
    QSet<QString> documentsSaid;
    for (const CheckedFile &file : report.files) {
        if (!file.error.isEmpty()) {
            said += u"tarnwell: "_s + file.path + u": "_s + file.error + u'\n';
            continue;
        }
        // A document is never written: what would be mended is said once, for the user to do.
        if (!file.module.isEmpty()) {
            const bool fixable = std::any_of(file.calls.begin(), file.calls.end(), [&](const CheckedCall &c) {
                return std::any_of(c.findings.begin(), c.findings.end(),
                    [&](const Finding &f) { return !f.fix.isEmpty() && hasFix(f.rule, fixOptions); });
            });
            if (fixable && !documentsSaid.contains(file.path)) {
                documentsSaid.insert(file.path);
                said += u"tarnwell: "_s + file.path
                    + u": not mended: its calls are inside an Office document; mend them in the VBA editor, or export "
                      "the modules and check those"_s
                    + u'\n';
            }
            continue;
        }
        const FileFix fix = fixCheckedFile(file, fixOptions);
        if (!fix.notes.isEmpty()) {
            const LineIndex lines(file.source.text);
            for (const CallNote &n : fix.notes) {
                const LineColumn at = n.offset >= 0 ? lines.at(n.offset) : n.at;
                said += file.path + u':' + QString::number(at.line) + u':' + QString::number(at.column) + u": note: "_s
                    + n.note.message + u" ["_s + n.note.rule + u"]\n"_s;
            }
        }
        if (!fix.error.isEmpty()) {
            said += u"tarnwell: "_s + file.path + u": not mended: "_s + fix.error + u'\n';
            continue;
        }
        if (fix.mendedCalls == 0 && !fix.reencodedIn)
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
        if (fix.reencodedIn)
            ++reencoded[fix.reencodedIn];
    }
    // The diff in the files' own bytes and line ends. Where it cannot be written, that one line is
    // all that is said, as in every mode.
    if (!printOutBytes(diffs))
        return kFailed;
    said += summaryLine(report);
    said += counted(mendedCalls, "call", "calls") + u" mended in "_s + counted(mendedFiles, "file", "files");
    for (auto it = reencoded.cbegin(); it != reencoded.cend(); ++it)
        said += u", "_s + counted(it.value(), "file", "files") + u" written anew in "_s + codePageName(it.key());
    said += (options.inPlace ? u", written in place"_s : QString()) + u'\n';
    if (!tell(said))
        return kFailed;
    return report.unreadable || unwritten ? kFailed : report.findings > 0 ? 1 : 0;
}

} // namespace tarnwell
