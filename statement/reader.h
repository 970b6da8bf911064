#pragma once

// Reads an existing MsgBox call back, as a compiler would: a tokenizer that keeps each token's
// column, a small recursive-descent parser over the tokens that evaluates what is constant, and
// refusals that name the token and what was expected. What only the running program knows (a
// variable, App.Title, a function of the program's) is never guessed: it is reported as unknown,
// with the piece of code that makes it so.

#include "statement/statement.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tarnwell {

// One argument read back: its value, or why it cannot be known before the program runs.
template <class T> struct ReadValue {
    std::optional<T> value;
    QString unknown; // "the title is App.Title, which is only known when the program runs"
    bool known() const { return value.has_value(); }
};

struct MsgBoxCall {
    QString error; // not a call that can be read, and why; nothing else is set then
    ReadValue<QString> prompt;
    ReadValue<std::int64_t> buttons; // 0 when left out, as VBA has it
    ReadValue<QString> title;
    bool titleGiven = false; // without one the box shows the application's name
    bool helpFileGiven = false, contextGiven = false;
    QStringList notes; // odd but working code in the Buttons argument: "vbOK is an answer, ..."
};

// Reads the first MsgBox call in the code: one logical line (physical lines joined by " _"), or
// several lines, of which the first that holds a call counts.
MsgBoxCall readMsgBoxCall(QStringView code);

// What a Buttons value means, field by field, as Win32 reads it.
struct ButtonsMeaning {
    QStringList parts; // the icon constant (none for 0), the set, the default button, the modality, the flags
    QStringList odd;   // what no VBA constant names: "the icon value 80 is no icon"
    std::optional<IconStyle> icon;
    std::optional<ButtonSet> buttons;
    bool help = false;
    QStringList beyondRecipes; // what none of the recipes writes: vbDefaultButton2, vbSystemModal, flags
};
ButtonsMeaning meaningOf(std::int64_t buttons);

// Tarnwell's own choice for the box a Buttons value shows, where one of the recipes shows it:
// the style option to select and the button set to press (IncludeHelp: the test button).
struct BoxChoice {
    StyleChoice style;
    ButtonSet buttons;
    StatementRecipe recipe;
};
std::optional<BoxChoice> choiceFor(const ButtonsMeaning &meaning);

// A call read back, with Tarnwell's statement for it and what that statement leaves out.
struct CallReading {
    MsgBoxCall call;
    std::optional<ButtonsMeaning> meaning; // when Buttons is known
    std::optional<BoxChoice> choice;
    std::optional<QString> statement; // when there is a recipe and the prompt is known
    QStringList dropped;              // "vbDefaultButton2", "vbSystemModal", "Title"
    QStringList odd;                  // what is odd in the Buttons argument and its value
    QString error;                    // the call's error, or which parts are unknown and why
    QString noStatement;              // why there is no statement, where there is none
};
CallReading readBack(QStringView code);

// Plain words for an item of CallReading::dropped: "vbDefaultButton2 — the second button is the default".
QString droppedInWords(const QString &item);

} // namespace tarnwell
