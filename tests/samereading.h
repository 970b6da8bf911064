#pragma once

// What two readings of the same code found, written out field by field, so that a test or a fuzz
// target can tell where the quick reading (procedures without MsgBox passed over) parts from the
// one that reads every line.
#include "reader/call.h"

#include <QString>

namespace tarnwell {

template <class T> QString readValueText(const ReadValue<T> &v)
{
    QString out = v.unknown + u'|';
    if (v.value) {
        if constexpr (std::is_same_v<T, QString>)
            out += *v.value;
        else
            out += QString::number(*v.value);
    }
    return out;
}

inline QString readingText(const CallsOfCode &found)
{
    QString out;
    for (const MsgBoxDefinition &d : found.definitionRecords)
        out += QStringLiteral("def %1 %2 %3\n").arg(d.offset).arg(int(d.kind)).arg(d.isPrivate);
    for (const MsgBoxCall &c : found.calls) {
        out += QStringLiteral("call %1-%2 q%3 e%4:%5\n")
                   .arg(c.offset)
                   .arg(c.end)
                   .arg(c.qualified)
                   .arg(c.error.offset)
                   .arg(c.error.message);
        out += readValueText(c.prompt) + u'\n' + readValueText(c.buttons) + u'\n' + readValueText(c.title) + u'\n'
            + readValueText(c.helpFile) + u'\n' + readValueText(c.context) + u'\n';
        out += QStringLiteral("given %1%2%3 ").arg(c.titleGiven).arg(c.helpFileGiven).arg(c.contextGiven)
            + c.notes.join(u';') + u'\n';
        for (const std::optional<Span> &a : c.arguments)
            out += a ? QStringLiteral("[%1,%2)").arg(a->start).arg(a->end) : QStringLiteral("-");
        for (const Span &u : c.undefinedConstants)
            out += QStringLiteral(" u[%1,%2)").arg(u.start).arg(u.end);
        for (const ComparedAnswer &a : c.comparedAnswers)
            out += QStringLiteral(" a%1[%2,%3)%4").arg(a.answer).arg(a.at.start).arg(a.at.end).arg(a.asNumber);
        out += u'\n';
    }
    return out;
}

} // namespace tarnwell
