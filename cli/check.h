#pragma once

// tarnwell --check: every MsgBox call of the files and folders given, read in the code pages VB
// files come in, checked by the rules, and reported as compilers report (text), as JSON Lines or as
// SARIF. The report is data first (CheckReport), so that the fixes are made from the same reading.

#include "reader/call.h"
#include "reader/rules.h"
#include "source/sourcefile.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwell {

// The options of --check, each one object; --ascii is the command line's own, shared with --write.
struct CheckCommandOptions {
    const QCommandLineOption check { QStringLiteral("check") };
    const QCommandLineOption format { QStringLiteral("format"), QString(), QStringLiteral("FORMAT") };
    const QCommandLineOption codePage { QStringLiteral("codepage"), QString(), QStringLiteral("N") };
    const QCommandLineOption fix { QStringLiteral("fix") };
    const QCommandLineOption inPlace { QStringLiteral("in-place") };

    QList<QCommandLineOption> all() const { return { check, format, codePage, fix, inPlace }; }
};

enum class CheckFormat { Text, Jsonl, Sarif };

// What the user asked --check for.
struct CheckOptions {
    CheckFormat format = CheckFormat::Text;
    std::optional<int> codePage; // --codepage: the code page of files that are not Unicode
    bool fix = false, ascii = false, inPlace = false;
    QStringList paths;
};

struct CallResult {
    MsgBoxCall call;
    LineColumn at;           // of the name MsgBox, in the file's decoded lines
    QList<Finding> findings; // none for a call shadowed or not readable
    QString shadowed;        // "file:line" of the program's own MsgBox the call goes to, or empty
};

struct FileResult {
    QString path;  // as given, or as found in a folder given
    QString error; // why the file cannot be read; nothing else is set then
    SourceText source;
    SourceKind kind = SourceKind::Code;
    QString code; // the text with what is not code blanked, at the same offsets; of a file that
                  // calls no MsgBox, neither the code nor the text and bytes are kept
    CallsOfCode found;
    QStringList declaredVbNames; // the vb… names the file declares (Const vbAlert = 48), lower case
    QList<CallResult> calls;     // one for each of found.calls, in the same order
};

struct CheckReport {
    QList<FileResult> files; // in the order the paths and the walk give them
    qsizetype findings = 0;
    bool unreadable = false; // a path or a file could not be read
};

// Reads and checks every file of the paths (several at once), standard input for "-".
CheckReport checkPaths(const CheckOptions &options);

// The fixes of --fix: a unified diff of the edits on standard output, or, with --in-place, the
// files rewritten. Gives the exit status.
int runFixes(const CheckReport &report, const CheckOptions &options);

// Reads the options of --check off the parser, runs it and gives the exit status: 0 no finding,
// 1 findings, 2 a wrong argument or a path that could not be read.
int runCheck(const QCommandLineParser &parser, const CheckCommandOptions &o, const QCommandLineOption &ascii);

// An option of --check given without it: the refusal's words, or nothing.
std::optional<QString> strayCheckOption(const QCommandLineParser &parser, const CheckCommandOptions &o);

// The part of --help about --check, its rows indented as the rest.
QString checkHelp(const CheckCommandOptions &o, const QCommandLineOption &ascii);

// The findings and the summary of a report, in each format.
QString textReport(const CheckReport &report);
QString summaryLine(const CheckReport &report);
QString jsonlReport(const CheckReport &report);
QString sarifReport(const CheckReport &report);

} // namespace tarnwell
