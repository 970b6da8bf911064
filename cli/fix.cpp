/*
 * Turns a finished check report into mended files: the fixes of the files are worked out in
 * parallel, then gone through in the report's order on one thread. Each file's mended bytes either
 * go into a diff for standard output or, with in-place writing, replace the file. Messages gather
 * in one text that reaches standard error only after the diff has been written. Paths that cannot
 * be written in place can be taken out of the list beforehand by a separate function.
 */
#include "cli/fix.h"

#include "cli/check.h"
#include "cli/diff.h"
#include "cli/streams.h"
#include "source/inplace.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

// The path named that the walk found the file under: the longest that holds it.
QString givenPathOf(const QString &path, const QStringList &given)
{
    QString best;
    for (const QString &g : given) {
        // The slash keeps a folder from holding its neighbour: "src" holds "src/a.bas" but not
        // "src2/a.bas". A folder named with its slash gets no second one.
        const bool holds = path == g || path.startsWith(g.endsWith(u'/') ? g : g + u'/');
        if (holds && g.size() > best.size())
            best = g;
    }
    return best.isEmpty() ? path : best;
}

} // namespace

bool replaceFile(
    const QString &givenPath, const QString &path, const QByteArray &was, const QByteArray &bytes, QString *why)
{
    return replaceFileSafely(givenPath, path, was, bytes, why);
}

bool dropUnwritablePaths(QStringList *paths)
{
    QString said;
    // From the last path to the first, so that removing one does not move those still to be looked
    // at; prepending puts the messages back in the order of the paths.
    for (qsizetype i = paths->size() - 1; i >= 0; --i)
        if (const std::optional<QString> why = notWritableInPlace(paths->at(i))) {
            said.prepend(u"tarnwell: "_s + paths->at(i) + u": not mended: "_s + *why + u'\n');
            paths->removeAt(i);
        }
    if (!said.isEmpty())
        tell(said);
    return !said.isEmpty();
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
    // Every file's fixes on all cores; said and written in the files' order after.
    QList<FileFix> fixed(report.files.size());
    {
        // Each index is handed out once, so no two threads write the same element of fixed, whose
        // size is set beforehand and must not change while they run.
        std::atomic<qsizetype> next = 0;
        const auto work = [&] {
            for (qsizetype i; (i = next.fetch_add(1)) < report.files.size();) {
                const CheckedFile &file = report.files[i];
                if (file.error.isEmpty() && file.module.isEmpty())
                    fixed[i] = fixCheckedFile(file, fixOptions);
            }
        };
        std::vector<std::thread> threads;
#ifdef Q_OS_WIN
        const int more = 0; // see the checker: no standard threads in Windows' program
#else
        // The threads beside this one: 8 cores and 3 files give 2, and no files give 0.
        const int more = std::max(1, std::min<int>(QThread::idealThreadCount(), int(report.files.size()))) - 1;
#endif
        for (int t = 0; t < more; ++t)
            threads.emplace_back(work);
        work();
        // The threads use locals of this block by reference, and the loop below reads fixed, so
        // all must have ended here.
        for (std::thread &t : threads)
            t.join();
    }
    for (const CheckedFile &file : report.files) {
        if (!file.error.isEmpty()) {
            said += u"tarnwell: "_s + shownPath(file.path) + u": "_s + file.error + u'\n';
            continue;
        }
        // A document is never written: what would be mended is said once, for the user to do.
        if (!file.module.isEmpty()) {
            const bool fixable = std::any_of(file.calls.begin(), file.calls.end(), [&](const CheckedCall &c) {
                return std::any_of(c.findings.begin(), c.findings.end(),
                    [&](const Finding &f) { return !f.fix.isEmpty() && hasFix(f.rule, fixOptions); });
            });
            // Several entries may share one document's path; the set keeps the message to one for
            // each document.
            if (fixable && !documentsSaid.contains(file.path)) {
                documentsSaid.insert(file.path);
                said += u"tarnwell: "_s + shownPath(file.path)
                    + u": not mended: its calls are inside an Office document; mend them in the VBA editor, or export "
                      "the modules and check those"_s
                    + u'\n';
            }
            continue;
        }
        // The index comes from the element's address, so file must stay a reference into
        // report.files: a copy would give a meaningless index.
        const FileFix &fix = fixed[&file - report.files.data()];
        if (!fix.notes.isEmpty()) {
            const LineIndex lines(file.source.text);
            for (const CallNote &n : fix.notes) {
                const LineColumn at = n.offset >= 0 ? lines.at(n.offset) : n.at;
                said += shownPath(file.path) + u':' + QString::number(at.line) + u':' + QString::number(at.column)
                    + u": note: "_s + n.note.message + u" ["_s + n.note.rule + u"]\n"_s;
            }
        }
        if (!fix.error.isEmpty()) {
            said += u"tarnwell: "_s + shownPath(file.path) + u": not mended: "_s + fix.error + u'\n';
            continue;
        }
        // A file with no call mended still goes on when its text was encoded anew.
        if (fix.mendedCalls == 0 && !fix.reencodedIn)
            continue;
        if (options.inPlace) {
            QString why;
            // The bytes that were read go along, so that a file changed since then is left alone.
            // A failure skips the counts below and makes the status kFailed.
            if (!replaceFile(givenPathOf(file.path, options.paths), file.path, file.source.bytes, fix.fixed, &why)) {
                said += u"tarnwell: "_s + shownPath(file.path) + u": not mended: "_s + why + u'\n';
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
    // Failure outranks findings. The findings are those of the check, so three that were all
    // mended still give 1.
    return report.unreadable || unwritten ? kFailed : report.findings > 0 ? 1 : 0;
}

} // namespace tarnwell
