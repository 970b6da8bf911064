#pragma once

// What is wrong with a MsgBox call that compiles and runs: the checks of a whole project, each a
// rule with an id, each finding a warning in words a VB programmer reads and believes, saying what
// the box does. Pure functions of the call and its code.

#include "reader/call.h"
#include "reader/lexer.h"
#include "source/sourcefile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace tarnwell {

// The code of [start, end) replaced; offsets into the code as read.
struct CodeEdit {
    qsizetype start = 0, end = 0;
    QString replacement;
};

struct Finding {
    QString rule;    // a Rule's id
    QString message; // "the box shows only OK, so MsgBox never returns vbYes"
    Span span;       // the code the finding is about: inside the call, or the answer compared with it
    // The edits that mend it, not yet read back (a rule with a fix); or why this one has none.
    QList<CodeEdit> fix;
    QString unfixable;
};

struct RuleContext;
struct ButtonsMeaning;

// What a rule's check reads: the call, its code, the file's context, what its Buttons mean.
struct RuleInput {
    const Code &code;
    const MsgBoxCall &call;
    const RuleContext &context;
    const std::optional<ButtonsMeaning> &meaning;
};

// A rule: its words, for --help, SARIF viewers and the rules' page, and its check. A rule is one
// row of the table: its id, its words, its function, and its fix where it has one.
struct Rule {
    const char *id;      // "answer-never-returned"
    const char *summary; // one sentence, for the rule lists of SARIF viewers
    const char *why;     // why it matters: what the box or the editor does
    const char *example; // code that has the fault
    const char *instead; // what to write instead
    enum class Fix { None, Always, WithAscii, WholeFile } fix;
    // The findings of one call (none for a rule about whole files).
    void (*check)(const RuleInput &in, QList<Finding> &out);
};
// Every rule, each once, in the order findings of one call are given.
std::span<const Rule> rules();
const Rule *ruleNamed(QStringView id);
// A rule's help in Markdown, as its section of the rules' page shows it (for SARIF's help too).
QString ruleHelpMarkdown(const Rule &rule);
// The rules' page (docs/rules.md), made from the table.
QString rulesPage();

struct RuleContext {
    // The code page the VB editor reads the file in: the file's own, or the one the user names;
    // 65001, 1200 or 1201 for a file in Unicode.
    int codePage = 65001;
    // The code page the file's text was read in, whose characters therefore all fit it.
    int decodedFrom = 65001;
    // Whether the file's Unicode is read as such where it runs (Visual Studio's VB.NET; the
    // script hosts read UTF-16 with its byte-order mark), so that no text is lost.
    bool unicodeRead = false;
    // The vb… names the program declares itself (Const vbAlert = 48), in lower case: no finding.
    QSet<QString> declared;
    // The rules to check, by id; all when empty.
    QSet<QString> only;
    // A VB6 project (its .vbp), whose runtime knows constants VBA does not: vbDefault, vbArrow.
    bool vb6 = false;
};

// The findings of one call of the code (as callsIn read it), in the order of rules(), each with
// its fix. None for a call that cannot be read.
QList<Finding> findingsOf(const MsgBoxCall &call, QStringView code, const RuleContext &context);

// Whether the file's Unicode is read as such where it runs (RuleContext::unicodeRead): a VB.NET
// file's always; a script's in UTF-16, or a script host's file that declares UTF-8 or UTF-16.
bool unicodeReadWhereItRuns(QStringView fileName, const SourceText &source, SourceKind kind);

// The vb… names in the Buttons argument of a call that VBA does not define, as written.
QStringList undefinedNames(const MsgBoxCall &call, QStringView code);

// Whether a line of code declares the name (Const, Dim, Public, Private, Global, Static, or an
// Enum member or an assignment at the start of the line), case-insensitively.
bool declaresName(QStringView code, QStringView name);
// The vb… names the code declares so, in lower case, each once.
QStringList declaredVbNames(QStringView code);

} // namespace tarnwell
