/*
 * Pins down the code text written for a VBA message box in three forms: a plain statement, an If …
 * Then on one answer, and a Select Case over the answers. A button set and an icon go through
 * recipeFor to a recipe, a CodeRequest joins it to the texts, and writeCode turns the request into
 * text that is compared character by character. The first data-driven test settles which answers
 * belong to a button set and in what order, which the If and Select Case tests build on.
 */
#include "statement/codeforms.h"

#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(tarnwell::ButtonSet)
Q_DECLARE_METATYPE(tarnwell::MessageBoxResult)

class TestCodeForms : public QObject {
    Q_OBJECT
private slots:
    void answersLeftToRight_data();
    void answersLeftToRight();
    void ifThenOnEveryAnswer_data();
    void ifThenOnEveryAnswer();
    void selectCase();
    void spellingReachesEveryForm();
    void statementFormIsTheStatement();
};

void TestCodeForms::answersLeftToRight_data()
{
    QTest::addColumn<ButtonSet>("buttons");
    QTest::addColumn<QStringList>("constants");
    QTest::addColumn<bool>("testable");
    using B = ButtonSet;
    // One button means one possible answer, so there is nothing to branch on: If and Select Case
    // must refuse this set, while the plain statement still fits.
    QTest::addRow("OK") << B::Ok << QStringList { u"vbOK"_s } << false;
    QTest::addRow("OK Cancel") << B::OkCancel << QStringList { u"vbOK"_s, u"vbCancel"_s } << true;
    QTest::addRow("Abort Retry Ignore") << B::AbortRetryIgnore
                                        << QStringList { u"vbAbort"_s, u"vbRetry"_s, u"vbIgnore"_s } << true;
    QTest::addRow("Yes No Cancel") << B::YesNoCancel << QStringList { u"vbYes"_s, u"vbNo"_s, u"vbCancel"_s } << true;
    QTest::addRow("Yes No") << B::YesNo << QStringList { u"vbYes"_s, u"vbNo"_s } << true;
    QTest::addRow("Retry Cancel") << B::RetryCancel << QStringList { u"vbRetry"_s, u"vbCancel"_s } << true;
}

void TestCodeForms::answersLeftToRight()
{
    QFETCH(ButtonSet, buttons);
    QFETCH(QStringList, constants);
    QFETCH(bool, testable);
    QStringList names;
    for (MessageBoxResult a : answersOf(buttons))
        names << answerConstant(a);
    // Order counts as well as content, since Select Case lists its cases left to right.
    QCOMPARE(names, constants);
    QCOMPARE(formFits(CodeForm::IfThen, buttons), testable);
    QCOMPARE(formFits(CodeForm::SelectCase, buttons), testable);
    QVERIFY(formFits(CodeForm::Statement, buttons));
    // Round trip: the set goes into the preview style and must be read back out of it, undisturbed
    // by the icon's value in the same number.
    QCOMPARE(buttonSetOf(recipeFor(buttons, IconStyle::Question).previewStyle), buttons);
    const std::uint32_t style = recipeFor(buttons, IconStyle::Question).previewStyle;
    QCOMPARE(buttonCount(style), constants.size());
    QCOMPARE(buttonCount(style | mb::Help), constants.size() + 1); // Help is a button too
}

void TestCodeForms::ifThenOnEveryAnswer_data()
{
    QTest::addColumn<ButtonSet>("buttons");
    QTest::addColumn<MessageBoxResult>("answer");
    QTest::addColumn<QString>("constant");
    // Ordered by answer value, which starts at 1: vbOK is 1 and sits at index 0, vbNo is 7 and
    // sits at index 6.
    const QStringList names
        = { u"vbOK"_s, u"vbCancel"_s, u"vbAbort"_s, u"vbRetry"_s, u"vbIgnore"_s, u"vbYes"_s, u"vbNo"_s };
    for (ButtonSet b : kButtonSets)
        for (MessageBoxResult a : answersOf(b))
            if (b != ButtonSet::Ok)
                QTest::addRow("%s %s", qPrintable(buttonSetCaption(b)), qPrintable(names[int(a) - 1]))
                    << b << a << names[int(a) - 1];
}

void TestCodeForms::ifThenOnEveryAnswer()
{
    QFETCH(ButtonSet, buttons);
    QFETCH(MessageBoxResult, answer);
    QFETCH(QString, constant);
    const StatementRecipe recipe = recipeFor(buttons, IconStyle::Exclamation);
    const CodeRequest request { recipe, u"Save?"_s, u"Doc"_s, u"\""_s, Spelling::AsTyped, answer };
    // The fragment brings its own commas and blanks, so it stands directly between the message's
    // closing quote and the title's opening quote.
    QCOMPARE(writeCode(CodeForm::IfThen, request, u"\r\n"),
        u"If Msgbox(\"Save?\""_s + recipe.fragment.toString() + u"\"Doc\") = "_s + constant + u" Then\r\n\r\nEnd If"_s);
}

void TestCodeForms::selectCase()
{
    const CodeRequest yesNoCancel { recipeFor(ButtonSet::YesNoCancel, IconStyle::NoIcon), u"a"_s, u""_s };
    // The uneven blanks around vbYesNoCancel come from the recipe's fragment and must pass through
    // unchanged.
    QCOMPARE(writeCode(CodeForm::SelectCase, yesNoCancel, u"\r\n"),
        uR"(Select Case Msgbox("a", vbYesNoCancel+ vbDefaultButton1 ,"")
    Case vbYes

    Case vbNo

    Case vbCancel

End Select)"_s.replace(u"\n"_s, u"\r\n"_s));
    // The Help button closes nothing: it has no Case.
    const CodeRequest help { recipeFor(SpecialStyle::IncludeHelp), u"x"_s, u"T"_s };
    QCOMPARE(writeCode(CodeForm::SelectCase, help, u"\n"),
        uR"(Select Case Msgbox("x",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,"T")
    Case vbRetry

    Case vbCancel

End Select)"_s);
}

void TestCodeForms::spellingReachesEveryForm()
{
    CodeRequest request { recipeFor(ButtonSet::YesNo, IconStyle::Question), QString::fromUtf8("Sì"), u""_s };
    request.spelling = Spelling::AsciiChrW;
    request.answer = MessageBoxResult::No;
    // U+00EC is 236, so the letter leaves the literal and is joined with &. The request also holds
    // an answer, which this form does not use.
    QCOMPARE(writeCode(CodeForm::Statement, request, u"\r\n"),
        uR"(Msgbox "S" & ChrW(236),vbQuestion + vbYesNo + vbDefaultButton1,"")"_s);
    QCOMPARE(writeCode(CodeForm::IfThen, request, u"\n"),
        u"If Msgbox(\"S\" & ChrW(236),vbQuestion + vbYesNo + vbDefaultButton1,\"\") = vbNo Then\n\nEnd If"_s);
    QVERIFY(writeCode(CodeForm::SelectCase, request, u"\n").startsWith(u"Select Case Msgbox(\"S\" & ChrW(236),"_s));
}

void TestCodeForms::statementFormIsTheStatement()
{
    for (ButtonSet b : kButtonSets) {
        for (IconStyle i : kIconStyles) {
            const StatementRecipe recipe = recipeFor(b, i);
            // Quotes and a line break in the message make both paths show their escaping.
            const CodeRequest request { recipe, u"m \"q\"\n"_s, u"t"_s };
            QCOMPARE(writeCode(CodeForm::Statement, request, u"\r\n"),
                buildStatement(recipe.fragment, request.message, request.title, u"\""));
        }
    }
}

QTEST_GUILESS_MAIN(TestCodeForms)
#include "tst_codeforms.moc"
