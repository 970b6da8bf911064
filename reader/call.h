#pragma once

// The MsgBox calls of a piece of code, as a compiler finds them: in statement and function form,
// after Call, Then and Else, qualified by VBA or Interaction, several on a line, over continued
// lines; their five arguments bound by position or by name and evaluated where they are constant.
// What only the running program knows (a variable, App.Title, a function of the program's) is
// never guessed: it is reported as unknown, with the piece of code that makes it so.

#include "reader/position.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

namespace tarnwell {

// One argument read back: its value, or why it cannot be known before the program runs.
template <class T> struct ReadValue {
    std::optional<T> value;
    QString unknown; // "the title is App.Title, which is only known when the program runs"
    bool known() const { return value.has_value(); }
};

enum class Slot { Prompt, Buttons, Title, HelpFile, Context };

// An answer the call's result is compared with: = vbYes, <> 7, Case 6, or through the variable
// the answer was kept in (r = MsgBox(…) … If r = vbNo).
struct ComparedAnswer {
    int answer = 0;        // 1 vbOK to 7 vbNo
    Span at;               // as written: vbYes, VbMsgBoxResult.vbYes, 6
    bool asNumber = false; // written as a number, not a constant
};

// The program's own MsgBox, which every unqualified call of its scope goes to.
struct MsgBoxDefinition {
    enum class Kind { Function, Sub, Declare };
    qsizetype offset = -1; // where its name stands
    Kind kind = Kind::Function;
    bool isPrivate = false; // Private; Public, Friend or neither serve beyond the module
};

struct MsgBoxCall {
    qsizetype offset = -1;  // where the name MsgBox stands
    qsizetype end = -1;     // where the call ends
    bool qualified = false; // VBA.MsgBox, Interaction.MsgBox: VBA's own, whatever the program defines
    Diagnostic error;       // not a call that can be read, and why; nothing below is set then
    ReadValue<QString> prompt;
    ReadValue<std::int64_t> buttons; // 0 when left out, as VBA has it
    ReadValue<QString> title;
    ReadValue<QString> helpFile;
    ReadValue<std::int64_t> context;
    bool titleGiven = false; // without one the box shows the application's name
    bool helpFileGiven = false, contextGiven = false;
    QStringList notes; // odd but working code in the Buttons argument: "vbOK is an answer, ..."

    // Where each argument's expression stands, for what checks and mends the code.
    std::array<std::optional<Span>, 5> arguments;
    // vb… names in Buttons that VBA does not define.
    QList<Span> undefinedConstants;
    // The answers the call's result is compared with: If MsgBox(…) = vbYes, <> 7, a Case of
    // Select Case MsgBox(…), and those of the variable it was assigned to, up to the end of the
    // procedure or the variable's next assignment.
    QList<ComparedAnswer> comparedAnswers;
};

struct CallsOfCode {
    QList<MsgBoxCall> calls;
    QList<MsgBoxDefinition> definitionRecords; // where the code defines a MsgBox of its own, and how
    QList<qsizetype> definitions;              // the same definitions' offsets
};

// Every call of the code, in order; at most `most` of them when it is not negative. The procedures
// that do not name MsgBox are passed over unread.
CallsOfCode callsIn(QStringView code, qsizetype most = -1);
// The same, every line read token by token: what callsIn must always agree with.
CallsOfCode callsInEveryLine(QStringView code);

// The first call of the code; an error when there is none.
MsgBoxCall readMsgBoxCall(QStringView code);

} // namespace tarnwell
