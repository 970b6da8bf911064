#pragma once

// The forms of code written around a recipe: the statement itself, and the function call whose
// answer real code tests, in If ... Then and in Select Case. Pure functions over the recipe table.

#include "statement/statement.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace tarnwell {

enum class CodeForm { Statement, IfThen, SelectCase };

// The button set of a Win32 style value (what it shows for a value above 5 is Win32's OK).
ButtonSet buttonSetOf(std::uint32_t style);
// The answers a box of this set can give, one for each button, left to right as the box shows them.
QList<MessageBoxResult> answersOf(ButtonSet buttons);
// How many buttons the box of a style value shows: its set's, and one more for Help. The default
// button (BoxExtras::defaultButton) is one of them.
int buttonCount(std::uint32_t style);
// vbOK ... vbNo.
QString answerConstant(MessageBoxResult answer);
// The If and Select Case forms need a choice of answers: none for a box with OK alone.
bool formFits(CodeForm form, ButtonSet buttons);

struct CodeRequest {
    StatementRecipe recipe;
    QString message, title;
    QString quote = QStringLiteral("\"");
    Spelling spelling = Spelling::AsTyped;
    MessageBoxResult answer = MessageBoxResult::Ok; // the branch of the If form
    BoxExtras extras = {};                          // written into the recipe's fragment (fragmentWithExtras)
};

// The code of the form, its lines joined by lineEnd (the statement is one line, unless longer than
// the VBA editor takes: then continued, by withContinuations), no line end after the last:
//   If Msgbox(<the statement after "Msgbox ">) = vbYes Then / (empty) / End If
//   Select Case Msgbox(...) / "    Case vbYes" / (empty) / ... / End Select
QString writeCode(CodeForm form, const CodeRequest &request, QStringView lineEnd);

} // namespace tarnwell
