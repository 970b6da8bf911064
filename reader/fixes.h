#pragma once

// The fixes of a file's calls, made of the edits its findings carry (each rule's row in
// reader/rules.cpp makes its own): what is about every fix is here. Fixes that overlap, or that
// would make a line longer than the VB editors take, are left out;
// A fix proves itself before it is offered: the edited code is read again, and the call must hand
// MsgBox the same prompt, buttons and title as before. Otherwise the call is left as it is, with a
// note that says why.

#include "reader/call.h"
#include "reader/rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnwell {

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
    // The VB editors take lines of 1,023 characters at most: a longer rewriting is continued on
    // more lines with " _". The script hosts take any length, and keep it on one.
    bool lineLimit = true;
};

// Whether a rule's findings have a fix that is made (non-ascii-text only with ascii), by its row.
bool hasFix(QStringView rule, const FixOptions &options);

// The edits the findings of a call carry, made one fix, not yet read back: a Buttons argument
// rewritten whole takes the literals inside it along, and a literal rewritten for two rules is
// rewritten once, in ASCII where that is asked.
CallFix proposedFix(const MsgBoxCall &call, const QList<Finding> &findings, const FixOptions &options);

// The fixes of every call of the code (as callsIn gave them; findings[i] those of calls[i]), read
// back.
QList<CallFix> fixesOf(
    QStringView code, const QList<MsgBoxCall> &calls, const QList<QList<Finding>> &findings, const FixOptions &options);
// The same for the findings of the rules named on every call, as the rules find them in code that
// is in Unicode.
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
