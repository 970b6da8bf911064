/*
 * Takes a call from its parsed arguments to a finished statement: the number's meaning, then the
 * recipe, then the text. Each step runs only when the one before it gave a value, and noStatement
 * says which one was missing.
 */
#include "reader/readback.h"

namespace tarnwell {

CallReading readBack(QStringView code) { return readBack(readMsgBoxCall(code)); }

CallReading readBack(const MsgBoxCall &call)
{
    CallReading r;
    r.call = call;
    // A call that cannot be read keeps only its error; the other results stay empty.
    if (!r.call.error.isEmpty()) {
        r.error = r.call.error;
        return r;
    }
    for (const QString *unknown : { &r.call.prompt.unknown, &r.call.buttons.unknown, &r.call.title.unknown })
        if (!unknown->isEmpty())
            r.unknown << *unknown;
    r.odd = r.call.notes;
    if (r.call.buttons.value) {
        r.meaning = meaningOf(*r.call.buttons.value);
        r.odd << r.meaning->odd;
        r.choice = choiceFor(*r.meaning);
        if (!r.choice)
            r.noStatement = QStringLiteral("none of Tarnwell's statements shows this box: %1")
                                .arg(r.meaning->odd.join(QStringLiteral("; ")));
    } else {
        r.noStatement = QStringLiteral("the box is not known before the program runs");
    }
    // Asked only where a recipe was found, so that it does not overwrite a reason given above.
    if (r.choice && !r.call.prompt.value)
        r.noStatement = QStringLiteral("the prompt is not known before the program runs");
    if (r.choice && r.call.prompt.value) {
        // An unknown title is written as an empty one, and "Title" goes into dropped to say so.
        const QString title = r.call.title.value.value_or(QString());
        // What the recipes do not write goes into the statement all the same, as the call has it.
        r.statement = buildStatement(
            fragmentWithExtras(r.choice->recipe, r.choice->extras), *r.call.prompt.value, title, u"\"");
        r.kept = extraConstants(r.choice->recipe, r.choice->extras);
        if (!r.call.title.unknown.isEmpty())
            r.dropped << QStringLiteral("Title");
        if (r.call.helpFileGiven)
            r.dropped << QStringLiteral("HelpFile");
        if (r.call.contextGiven)
            r.dropped << QStringLiteral("Context");
    }
    return r;
}

} // namespace tarnwell
