#pragma once

// The constants VBA knows that a MsgBox call uses: the text constants, every VbMsgBoxStyle and
// VbMsgBoxResult constant under VBA's and VB.NET's names, True and False; and the names of VBA's
// other constants, which are known but none of MsgBox's. Looked up in any case, qualified or not,
// without building a string.

#include "reader/values.h"

#include <QStringView>

namespace tarnwell {

struct Constant {
    Value value;
    bool otherVba = false; // a constant VBA has for something else than MsgBox
};
const Constant *findConstant(QStringView name);

// The answer an answer constant names (vbYes, VbMsgBoxResult.vbNo, MsgBoxResult.Cancel), or 0.
int answerNamed(QStringView name);

// The note for an answer constant used where a style is wanted.
QString answerNote(int answer);
QString iconSumNote(const Value &v, std::uint32_t icon);

} // namespace tarnwell
