#pragma once

// The fixes of a call: edits of its code that say the same thing more plainly. Buttons written
// as numbers become VBA's constants (36 → vbQuestion + vbYesNo); a literal holding characters that
// are not seen has them written as ChrW(n) outside the quotes; and, when the user asks for ASCII
// code, a literal holding anything beyond ASCII has that written as ChrW(n) too. The other
// findings have no fix: what the author meant is not knowable.
//
// A fix proves itself before it is offered: the edited code is read again, and the call must hand
// MsgBox the same prompt, buttons and title as before. Otherwise the call is left as it is, with a
// note that says why.

#include "reader/call.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnwell {

// The code of [start, end) replaced; offsets into the code as read.
struct CodeEdit {
    qsizetype start = 0, end = 0;
    QString replacement;
};

// Why a finding of a call was left unmended: "the icon value 80 is no icon".
struct FixNote {
    QString rule; // the finding's rule, "magic-number"
    QString message;
};

struct CallFix {
    QList<CodeEdit> edits; // sorted, not overlapping, all inside the call's arguments
    QStringList mended;    // the rules the edits mend, each once
    QList<FixNote> notes;
};

struct FixOptions {
    bool ascii = false; // also mend non-ascii-text: every character beyond ASCII written as ChrW(n)
};

// Whether a rule's findings have a fix (non-ascii-text only with ascii).
bool hasFix(QStringView rule, const FixOptions &options);

// The edits that would mend the rules found on the call, not yet read back.
CallFix proposedFix(QStringView code, const MsgBoxCall &call, const QStringList &rules, const FixOptions &options);

// The fixes of every call of the code (as callsIn gave them; rules[i] the rules found on calls[i]),
// read back.
QList<CallFix> fixesOf(
    QStringView code, const QList<MsgBoxCall> &calls, const QList<QStringList> &rules, const FixOptions &options);

// The fixes (fixes[i] of calls[i]) as they stand once read back: with all their edits made, every
// call at its place in the code must read as before (the same prompt, buttons and title). A fix
// under which its call reads otherwise, or that changes how another call reads, is dropped, with a
// note for each rule it would have mended.
QList<CallFix> readBack(QStringView code, const QList<MsgBoxCall> &calls, QList<CallFix> fixes);

// The code with the edits (sorted, not overlapping) made.
QString withEdits(QStringView code, const QList<CodeEdit> &edits);

} // namespace tarnwell
