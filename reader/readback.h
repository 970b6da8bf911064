#pragma once

// A call read back: what its Buttons number means, which of Tarnwell's statements shows the same
// box, and what that statement leaves out.

#include "reader/call.h"
#include "reader/meaning.h"

#include <optional>

namespace tarnwell {

struct CallReading {
    MsgBoxCall call;
    std::optional<ButtonsMeaning> meaning; // when Buttons is known
    std::optional<BoxChoice> choice;
    std::optional<QString> statement; // when there is a recipe and the prompt is known
    QStringList kept;                 // beyond the recipe, kept in the statement: "vbDefaultButton2", "vbSystemModal"
    QStringList dropped;              // what the statement leaves out: "Title" (unknown), "HelpFile", "Context"
    QStringList odd;                  // what is odd in the Buttons argument and its value
    Diagnostic error;                 // the code holds no call that can be read, and why
    QStringList unknown;              // the parts that are only known when the program runs, and why
    QString noStatement;              // why there is no statement, where there is none
};
CallReading readBack(const MsgBoxCall &call);
// The first call of the code.
CallReading readBack(QStringView code);

} // namespace tarnwell
