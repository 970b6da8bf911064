/*
 * Writes a message box call as a plain statement, as an If ... Then test or as a Select Case with
 * one branch per answer. A field of the style value picks the button set, the set picks its
 * answers, and the answers become the Case lines. writeCode builds the statement first and
 * reshapes it into a call, so the forms share the same arguments.
 */
#include "statement/codeforms.h"

#include <QStringList>

namespace tarnwell {

ButtonSet buttonSetOf(std::uint32_t style)
{
    const std::uint32_t set = style & mb::ButtonMask;
    return set < std::size(kButtonSets) ? kButtonSets[set] : ButtonSet::Ok;
}

QList<MessageBoxResult> answersOf(ButtonSet buttons)
{
    using R = MessageBoxResult;
    switch (buttons) {
    case ButtonSet::Ok: return { R::Ok };
    case ButtonSet::OkCancel: return { R::Ok, R::Cancel };
    case ButtonSet::AbortRetryIgnore: return { R::Abort, R::Retry, R::Ignore };
    case ButtonSet::YesNoCancel: return { R::Yes, R::No, R::Cancel };
    case ButtonSet::YesNo: return { R::Yes, R::No };
    case ButtonSet::RetryCancel: return { R::Retry, R::Cancel };
    }
    Q_UNREACHABLE();
}

int buttonCount(std::uint32_t style)
{
    return int(answersOf(buttonSetOf(style)).size()) + ((style & mb::Help) ? 1 : 0);
}

QString answerConstant(MessageBoxResult answer)
{
    static constexpr const char *names[] = { "vbOK", "vbCancel", "vbAbort", "vbRetry", "vbIgnore", "vbYes", "vbNo" };
    // Answers are numbered from 1, in the order of the names: vbYes is 6 and sits at index 5.
    return QLatin1StringView(names[static_cast<int>(answer) - 1]);
}

bool formFits(CodeForm form, ButtonSet buttons) { return form == CodeForm::Statement || buttons != ButtonSet::Ok; }

QString writeCode(CodeForm form, const CodeRequest &request, QStringView lineEnd)
{
    // Has to begin with "Msgbox ", seven characters, since the other forms cut exactly those off
    // and put "Msgbox(" in their place.
    const QString statement = buildStatement(fragmentWithExtras(request.recipe, request.extras), request.message,
        request.title, request.quote, request.spelling);
    // A line longer than the VBA editor takes goes out on continued lines.
    if (form == CodeForm::Statement)
        return withContinuations(statement, lineEnd);
    // The same call with its arguments in parentheses, so that its answer can be tested.
    const QString call = QStringLiteral("Msgbox(") + statement.sliced(7) + u')';
    QStringList lines;
    if (form == CodeForm::IfThen) {
        lines << withContinuations(QStringLiteral("If ") + call + QStringLiteral(" = ") + answerConstant(request.answer)
                + QStringLiteral(" Then"),
            lineEnd)
              << QString() << QStringLiteral("End If");
    } else {
        lines << withContinuations(QStringLiteral("Select Case ") + call, lineEnd);
        // Each Case is followed by an empty line for the branch's code; a Yes/No set gives two
        // cases, six lines in all.
        for (MessageBoxResult answer : answersOf(buttonSetOf(request.recipe.previewStyle)))
            lines << QStringLiteral("    Case ") + answerConstant(answer) << QString();
        lines << QStringLiteral("End Select");
    }
    return lines.join(lineEnd);
}

} // namespace tarnwell
