#pragma once

// The constants VBA knows that a MsgBox call uses: the text constants, every VbMsgBoxStyle and
// VbMsgBoxResult constant under VBA's and VB.NET's names, True and False; and the names of VBA's
// other constants, which are known but none of MsgBox's. Looked up in any case, qualified or not,
// without building a string.

#include "reader/values.h"

#include <QStringView>

#include <cstdint>

namespace tarnwell {

struct Constant {
    Value value;
    bool otherVba = false; // a constant VBA has for something else than MsgBox
};
const Constant *findConstant(QStringView name);

// A constant of VB6's own runtime (VBRUN) that VBA lacks: the forms', controls' and printer's
// (vbHourglass, vbModal, vbTwips). VB6 projects compile with them; VBA and VBScript know none.
struct Vb6Constant {
    const char *name; // as VB6 spells it
    std::int32_t value;
    const char *group; // its enumeration: "MousePointerConstants"
};
// The constant of a name, in any case, bare or as VBRUN.name; null for any other name.
const Vb6Constant *findVb6Constant(QStringView name);
inline bool isVb6Constant(QStringView name) { return findVb6Constant(name) != nullptr; }

// The answer an answer constant names (vbYes, VbMsgBoxResult.vbNo, MsgBoxResult.Cancel), or 0.
int answerNamed(QStringView name);

// The note for an answer constant used where a style is wanted.
QString answerNote(int answer);
QString iconSumNote(const Value &v, std::uint32_t icon);

} // namespace tarnwell
