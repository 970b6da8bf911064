#pragma once

// tarnwell --check: the core checker's report on the files and folders given, written as compilers
// report (text), as JSON Lines or as SARIF; --fix makes its fixes a diff or writes them.

#include "project/checker.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QMap>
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
    const QCommandLineOption baseline { QStringLiteral("baseline"), QString(), QStringLiteral("FILE") };
    const QCommandLineOption ignore { QStringLiteral("ignore"), QString(), QStringLiteral("RULE,...") };
    const QCommandLineOption select { QStringLiteral("select"), QString(), QStringLiteral("RULE,...") };
    const QCommandLineOption maxSize { QStringLiteral("max-size"), QString(), QStringLiteral("SIZE") };

    QList<QCommandLineOption> all() const
    {
        return { check, format, codePage, fix, inPlace, baseline, ignore, select, maxSize };
    }
};

enum class CheckFormat { Text, Jsonl, Sarif };

// What the user asked --check for.
struct CheckOptions {
    CheckFormat format = CheckFormat::Text;
    std::optional<int> codePage; // --codepage: the code page of files that are not Unicode
    bool fix = false, ascii = false, inPlace = false;
    QStringList paths;
    QStringList select, ignore; // rule ids
    QString baseline;           // the JSON Lines of an earlier check, or empty
    qint64 maxSize = kInputLimit;
};

// Checks every file of the paths through the core's checker ("-": standard input, its bytes given).
CheckReport checkOptions(const CheckOptions &options, const QByteArray &standardInput = {});

// --max-size's value: bytes, or KB, MB, GB (of 1,024); nullopt for what is not a size.
std::optional<qint64> sizeNamed(const QString &value);

// The fixes of --fix: a unified diff of the edits on standard output, or, with --in-place, the
// files rewritten. Gives the exit status.
int runFixes(const CheckReport &report, const CheckOptions &options);

// Reads the values of --check's options off the parser (which options go together is the command
// line's table of modes), runs it and gives the exit status: 0 no finding, 1 findings, 2 a wrong
// argument, a path that could not be read or an output that could not be written.
int runCheck(const QCommandLineParser &parser, const CheckCommandOptions &o, const QCommandLineOption &ascii);

// The part of --help about --check, its rows indented as the rest.
QString checkHelp(const CheckCommandOptions &o, const QCommandLineOption &ascii);

// What the summary counts, added up file by file.
struct Tally {
    qsizetype calls = 0, files = 0, shadowed = 0, unreadableCalls = 0, unreadable = 0;
    QMap<std::pair<int, QString>, qsizetype> readAs; // (code page, how): files
    QHash<QString, qsizetype> perRule;
    void add(const CheckReport &report);
};

// The findings and the summary of a report, in each format.
QString textReport(const CheckReport &report);
QString summaryLine(const CheckReport &report);
QString summaryLine(const Tally &tally, const CheckReport &report);
// SARIF's results and notifications of a report's files, and the log made of them.
void sarifPieces(const CheckReport &report, QStringList *results, QStringList *notifications);
QString sarifLog(const CheckReport &report, const QStringList &results, const QStringList &notifications);
QString jsonlReport(const CheckReport &report);
QString sarifReport(const CheckReport &report);

} // namespace tarnwell
