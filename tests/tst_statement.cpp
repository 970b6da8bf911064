/*
 * Checks, character by character, the Visual Basic message box statements that the statement
 * functions build from a button set, an icon and extra flags. Most rows hold expected text written
 * out by hand, which the tests compare with what the functions return. The constants in a fragment
 * are also added up with a table of their own, so a fragment and the number used for its preview
 * cannot drift apart unnoticed. Later tests cover quoting of message and title, the ASCII
 * spelling, captions, line ends and the cutting of long lines, where the pieces are joined again
 * and compared with the input. The tests share no changing state and can run in any order.
 */
#include "statement/statement.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;

// Some tests keep a whole StatementRecipe in a data column, so Qt's meta-type system has to know
// the type. The macro belongs at global scope, hence the qualified name.
Q_DECLARE_METATYPE(tarnwell::StatementRecipe)

namespace {

// What Visual Basic makes of the constants a fragment names; worked out apart from the table.
std::uint32_t valueOfConstants(QStringView fragment, QStringList *names = nullptr)
{
    // Constants worth 0, such as vbOKOnly and vbDefaultButton1, need their entries too: a name
    // that is not listed makes the whole fragment count as unreadable.
    static const QHash<QString, std::uint32_t> constants = {
        { u"vbOKOnly"_s, 0 },
        { u"vbOKCancel"_s, 1 },
        { u"vbAbortRetryIgnore"_s, 2 },
        { u"vbYesNoCancel"_s, 3 },
        { u"vbYesNo"_s, 4 },
        { u"vbRetryCancel"_s, 5 },
        { u"vbCritical"_s, 16 },
        { u"vbQuestion"_s, 32 },
        { u"vbExclamation"_s, 48 },
        { u"vbInformation"_s, 64 },
        { u"vbDefaultButton1"_s, 0 },
        { u"vbDefaultButton2"_s, 256 },
        { u"vbDefaultButton3"_s, 512 },
        { u"vbDefaultButton4"_s, 768 },
        { u"vbSystemModal"_s, 4096 },
        { u"vbMsgBoxHelpButton"_s, 16384 },
        { u"vbMsgBoxSetForeground"_s, 65536 },
        { u"vbMsgBoxRight"_s, 524288 },
        { u"vbMsgBoxRtlReading"_s, 1048576 },
    };
    // The values are added, not combined with OR, so a constant written twice shows up. With
    // vbMsgBoxHelpButton repeated, the sum would hold 32768 where the style has the single bit
    // 16384.
    std::uint32_t sum = 0;
    // A fragment is a comma, constants joined by plus signs (blanks anywhere), and a comma.
    // A flag VBA has no constant for is written as its hexadecimal value.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*,\s*(vb\w+|&H[0-9A-F]+)(\s*\+\s*(vb\w+|&H[0-9A-F]+))*\s*,\s*$)"));
    // The shape is tested first because the search below just picks out words and would accept a
    // fragment with a missing plus sign or comma. The result 0xFFFFFFFF stands for "not readable"
    // and differs from the styles the rows expect, so the caller's comparison fails.
    if (!shape.match(fragment).hasMatch())
        return 0xFFFFFFFF;
    // Same two alternatives as in the shape above. If one pattern learns a new form of constant,
    // the other has to learn it as well, or the term passes the shape and is left out of the sum.
    static const QRegularExpression word(QStringLiteral(R"(vb\w+|&H[0-9A-F]+)"));
    for (const auto &m : word.globalMatch(fragment)) {
        const QString name = m.captured();
        if (name.startsWith(u"&H"_s)) {
            // The two characters "&H" are cut off before the conversion: "&H20000" is read as
            // 20000 in base 16, which is 131072.
            sum += name.sliced(2).toUInt(nullptr, 16);
            if (names)
                names->append(name);
            continue;
        }
        // Asked before value(), which returns 0 for a missing key and would make an unknown name
        // look like vbOKOnly. Names found before the failure stay in the list, so the list means
        // something only when the sum is valid.
        if (!constants.contains(name))
            return 0xFFFFFFFF;
        sum += constants.value(name);
        if (names)
            names->append(name);
    }
    return sum;
}

// Indexed by the enumerator's number, so the array has to follow the order of ButtonSet. The
// position is also the constant's value in the table above: vbYesNo stands at 4. There is no range
// check.
const char *vbButtons(ButtonSet b)
{
    static const char *names[]
        = { "vbOKOnly", "vbOKCancel", "vbAbortRetryIgnore", "vbYesNoCancel", "vbYesNo", "vbRetryCancel" };
    return names[static_cast<int>(b)];
}

// Gives a null pointer for NoIcon, since no constant is written in that case; callers test for it
// before they use the text. The order has to follow IconStyle.
const char *vbIcon(IconStyle s)
{
    static const char *names[] = { nullptr, "vbCritical", "vbQuestion", "vbExclamation", "vbInformation" };
    return names[static_cast<int>(s)];
}

// The whole literal, embedded NULs included.
template <std::size_t N> QString utf16(const char16_t (&text)[N]) { return QString::fromUtf16(text, N - 1); }

} // namespace

// Qt Test runs the private slots and calls a slot named X_data before X to fill its rows, so the
// two names have to be changed together. A column's name and type must also agree with the QFETCH
// that reads it.
class TestStatement : public QObject {
    Q_OBJECT
private slots:
    void everyPairNamesItsConstants_data();
    void everyPairNamesItsConstants();
    void specialStyles_data();
    void specialStyles();
    void extrasInTheFragment_data();
    void extrasInTheFragment();
    void oddFragmentsKeptToTheCharacter_data();
    void oddFragmentsKeptToTheCharacter();
    void everyStatementToTheCharacter_data();
    void everyStatementToTheCharacter();
    void buildStatement_data();
    void buildStatement();
    void textExpression_data();
    void textExpression();
    void chrWSpelling_data();
    void chrWSpelling();
    void captions();
    void windowsLineEnds();
    void longLinesContinued_data();
    void longLinesContinued();
};

// Crosses each button set with each icon, so a value added to either list gets its rows without an
// edit here. The name arrays behind vbButtons and vbIcon do need the new entry, because they are
// indexed without a check.
void TestStatement::everyPairNamesItsConstants_data()
{
    QTest::addColumn<ButtonSet>("buttons");
    QTest::addColumn<IconStyle>("icon");
    // A null pointer must not reach the %s of addRow, so NoIcon gets a readable text in its place.
    for (ButtonSet b : kButtonSets)
        for (IconStyle s : kIconStyles)
            QTest::addRow("%s %s", vbButtons(b), vbIcon(s) ? vbIcon(s) : "no icon") << b << s;
}

// Compares the sum and then the names. The names are needed because vbOKOnly and vbDefaultButton1
// add nothing: a fragment that lost one of them would still have the right sum.
void TestStatement::everyPairNamesItsConstants()
{
    QFETCH(ButtonSet, buttons);
    QFETCH(IconStyle, icon);
    const StatementRecipe recipe = recipeFor(buttons, icon);
    QStringList names;
    QCOMPARE(valueOfConstants(recipe.fragment, &names), recipe.previewStyle);

    // The order is icon, buttons, default button. For RetryCancel with Critical that gives
    // vbCritical, vbRetryCancel, vbDefaultButton1, worth 16 + 5 + 0 = 21. Without an icon the list
    // has two names.
    QStringList expected;
    if (vbIcon(icon))
        expected << QString::fromLatin1(vbIcon(icon));
    expected << QString::fromLatin1(vbButtons(buttons)) << u"vbDefaultButton1"_s;
    QCOMPARE(names, expected);
}

// The first two rows take the expected fragment from the matching YesNo recipe, which ties the
// special style to that recipe whatever its text is. The help row has no such twin and is written
// out: 16384 + 16 + 5 = 16405.
void TestStatement::specialStyles_data()
{
    QTest::addColumn<SpecialStyle>("special");
    QTest::addColumn<std::uint32_t>("previewStyle");
    QTest::addColumn<QString>("fragment");
    QTest::addRow("caption + icon is YesNo with Exclamation")
        << SpecialStyle::CaptionIcon << 52u << recipeFor(ButtonSet::YesNo, IconStyle::Exclamation).fragment.toString();
    QTest::addRow("caption no icon is YesNo with no icon")
        << SpecialStyle::CaptionNoIcon << 4u << recipeFor(ButtonSet::YesNo, IconStyle::NoIcon).fragment.toString();
    QTest::addRow("include help has a help button")
        << SpecialStyle::IncludeHelp << 16405u
        << ",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,";
}

void TestStatement::specialStyles()
{
    QFETCH(SpecialStyle, special);
    QFETCH(std::uint32_t, previewStyle);
    QFETCH(QString, fragment);
    const StatementRecipe recipe = recipeFor(special);
    QCOMPARE(recipe.previewStyle, previewStyle);
    QCOMPARE(recipe.fragment.toString(), fragment);
    // Links the two columns: the fragment's constants, read on their own, have to give the same
    // number as the preview style.
    QCOMPARE(valueOfConstants(recipe.fragment), previewStyle);
}

// Each row gives a recipe, a default button counted from 1, and flags. The expected text shows
// where the extras go: the default button replaces the recipe's own in place, and new flags follow
// it, with the odd blanks of the recipe left where they were.
void TestStatement::extrasInTheFragment_data()
{
    QTest::addColumn<StatementRecipe>("recipe");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<std::uint32_t>("flags");
    QTest::addColumn<QString>("fragment");
    using B = ButtonSet;
    using I = IconStyle;
    QTest::addRow("none: the recipe's own fragment, odd blanks and all")
        << recipeFor(B::YesNoCancel, I::NoIcon) << 1 << 0u << u", vbYesNoCancel+ vbDefaultButton1 ,"_s;
    // Worked out: 32 for the icon, 4 for the buttons, 256 for the second button and 4096 for
    // system modal make 4388, the value styleWithExtras has to return for this row.
    QTest::addRow("the second button and system modal") << recipeFor(B::YesNo,
        I::Question) << 2 << mb::SystemModal << u",vbQuestion + vbYesNo + vbDefaultButton2 + vbSystemModal,"_s;
    QTest::addRow("the default replaced where the odd fragment has it")
        << recipeFor(B::YesNoCancel, I::NoIcon) << 3 << 0u << u", vbYesNoCancel+ vbDefaultButton3 ,"_s;
    // This recipe ends in a comma and a blank. The flag has to go in before that comma, and the
    // blank has to stay after it.
    QTest::addRow("a flag after the first default, the trailing blank kept") << recipeFor(B::AbortRetryIgnore,
        I::NoIcon) << 1 << mb::RtlReading << u",vbAbortRetryIgnore + vbDefaultButton1 + vbMsgBoxRtlReading, "_s;
    QTest::addRow("Help on another set, as the default")
        << recipeFor(B::YesNo, I::NoIcon) << 3 << mb::Help << u",vbYesNo + vbDefaultButton3 + vbMsgBoxHelpButton,"_s;
    // The recipe has the help constant before its default button, and it stays there although the
    // flags ask for Help again. The new flag still goes to the end. The sum is 16 + 5 + 16384 +
    // 512 + 524288 = 541205.
    QTest::addRow("Help that the recipe writes is not written twice")
        << recipeFor(SpecialStyle::IncludeHelp) << 3 << (mb::Help | mb::Right)
        << u",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton3 + vbMsgBoxRight,"_s;
    // One of the flags has no VBA constant and appears as &H20000, in its place by value between
    // vbMsgBoxSetForeground (65536) and vbMsgBoxRight (524288). Together with the icon's 64 the
    // row adds up to 1790016.
    QTest::addRow("every flag, in the order of their values")
        << recipeFor(B::Ok, I::Information) << 1 << kExtraFlags
        << u",vbInformation + vbOKOnly + vbDefaultButton1 + vbSystemModal + vbMsgBoxHelpButton + "
           u"vbMsgBoxSetForeground + &H20000 + vbMsgBoxRight + vbMsgBoxRtlReading,"_s;
}

void TestStatement::extrasInTheFragment()
{
    QFETCH(StatementRecipe, recipe);
    QFETCH(int, defaultButton);
    QFETCH(std::uint32_t, flags);
    QFETCH(QString, fragment);
    const BoxExtras extras { defaultButton, flags };
    QCOMPARE(fragmentWithExtras(recipe, extras), fragment);
    // The constants written add up to the value the preview shows.
    QCOMPARE(valueOfConstants(fragment), styleWithExtras(recipe, extras));
    // The default button sits in its own bits of the style, counted from 0 there and from 1 in the
    // extras: button 3 becomes 2 << 8 = 512. This catches a default that was added to the old one
    // instead of replacing it.
    QCOMPARE(styleWithExtras(recipe, extras) & mb::DefaultButtonMask, std::uint32_t(defaultButton - 1) << 8);
}

// Blanks have no effect on the sum of the constants, so the tests that add them up accept a
// fragment with a blank too many. These rows fix the exact text of the irregular fragments, with
// two regular ones beside them for contrast.
void TestStatement::oddFragmentsKeptToTheCharacter_data()
{
    QTest::addColumn<ButtonSet>("buttons");
    QTest::addColumn<IconStyle>("icon");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<std::uint32_t>("previewStyle");
    QTest::addRow("Ok no icon opens with a blank")
        << ButtonSet::Ok << IconStyle::NoIcon << ", vbOKOnly + vbDefaultButton1," << 0u;
    QTest::addRow("Ok critical opens with a blank")
        << ButtonSet::Ok << IconStyle::Critical << ", vbCritical + vbOKOnly + vbDefaultButton1," << 16u;
    QTest::addRow("YesNoCancel no icon: no blank before plus, blank before comma")
        << ButtonSet::YesNoCancel << IconStyle::NoIcon << ", vbYesNoCancel+ vbDefaultButton1 ," << 3u;
    QTest::addRow("AbortRetryIgnore no icon ends in a blank")
        << ButtonSet::AbortRetryIgnore << IconStyle::NoIcon << ",vbAbortRetryIgnore + vbDefaultButton1, " << 2u;
    QTest::addRow("AbortRetryIgnore exclamation ends in a blank")
        << ButtonSet::AbortRetryIgnore << IconStyle::Exclamation
        << ",vbExclamation + vbAbortRetryIgnore + vbDefaultButton1, " << 50u;
    QTest::addRow("RetryCancel question opens with a blank")
        << ButtonSet::RetryCancel << IconStyle::Question << ", vbQuestion + vbRetryCancel + vbDefaultButton1," << 37u;
    QTest::addRow("YesNoCancel information") << ButtonSet::YesNoCancel << IconStyle::Information
                                             << ",vbInformation + vbYesNoCancel + vbDefaultButton1," << 67u;
    QTest::addRow("RetryCancel critical")
        << ButtonSet::RetryCancel << IconStyle::Critical << ",vbCritical + vbRetryCancel + vbDefaultButton1," << 21u;
}

void TestStatement::oddFragmentsKeptToTheCharacter()
{
    QFETCH(ButtonSet, buttons);
    QFETCH(IconStyle, icon);
    QFETCH(QString, fragment);
    QFETCH(std::uint32_t, previewStyle);
    QCOMPARE(recipeFor(buttons, icon).fragment.toString(), fragment);
    QCOMPARE(recipeFor(buttons, icon).previewStyle, previewStyle);
}

// All 33 statements for one message and title, written out in full: a blank dropped or added in
// any fragment shows here.
void TestStatement::everyStatementToTheCharacter_data()
{
    QTest::addColumn<StatementRecipe>("recipe");
    QTest::addColumn<QString>("statement");
    QTest::addRow("Ok NoIcon") << recipeFor(ButtonSet::Ok, IconStyle::NoIcon)
                               << R"(Msgbox "Hi", vbOKOnly + vbDefaultButton1,"T")";
    QTest::addRow("Ok Critical") << recipeFor(ButtonSet::Ok, IconStyle::Critical)
                                 << R"(Msgbox "Hi", vbCritical + vbOKOnly + vbDefaultButton1,"T")";
    QTest::addRow("Ok Question") << recipeFor(ButtonSet::Ok, IconStyle::Question)
                                 << R"(Msgbox "Hi", vbQuestion + vbOKOnly + vbDefaultButton1,"T")";
    QTest::addRow("Ok Exclamation") << recipeFor(ButtonSet::Ok, IconStyle::Exclamation)
                                    << R"(Msgbox "Hi",vbExclamation + vbOKOnly + vbDefaultButton1,"T")";
    QTest::addRow("Ok Information") << recipeFor(ButtonSet::Ok, IconStyle::Information)
                                    << R"(Msgbox "Hi",vbInformation + vbOKOnly + vbDefaultButton1,"T")";
    QTest::addRow("OkCancel NoIcon") << recipeFor(ButtonSet::OkCancel, IconStyle::NoIcon)
                                     << R"(Msgbox "Hi",vbOKCancel + vbDefaultButton1,"T")";
    QTest::addRow("OkCancel Critical") << recipeFor(ButtonSet::OkCancel, IconStyle::Critical)
                                       << R"(Msgbox "Hi",vbCritical + vbOKCancel + vbDefaultButton1,"T")";
    QTest::addRow("OkCancel Question") << recipeFor(ButtonSet::OkCancel, IconStyle::Question)
                                       << R"(Msgbox "Hi",vbQuestion + vbOKCancel + vbDefaultButton1,"T")";
    QTest::addRow("OkCancel Exclamation") << recipeFor(ButtonSet::OkCancel, IconStyle::Exclamation)
                                          << R"(Msgbox "Hi",vbExclamation + vbOKCancel + vbDefaultButton1,"T")";
    QTest::addRow("OkCancel Information") << recipeFor(ButtonSet::OkCancel, IconStyle::Information)
                                          << R"(Msgbox "Hi",vbInformation + vbOKCancel + vbDefaultButton1,"T")";
    QTest::addRow("RetryCancel NoIcon") << recipeFor(ButtonSet::RetryCancel, IconStyle::NoIcon)
                                        << R"(Msgbox "Hi",vbRetryCancel + vbDefaultButton1,"T")";
    QTest::addRow("RetryCancel Critical") << recipeFor(ButtonSet::RetryCancel, IconStyle::Critical)
                                          << R"(Msgbox "Hi",vbCritical + vbRetryCancel + vbDefaultButton1,"T")";
    QTest::addRow("RetryCancel Question") << recipeFor(ButtonSet::RetryCancel, IconStyle::Question)
                                          << R"(Msgbox "Hi", vbQuestion + vbRetryCancel + vbDefaultButton1,"T")";
    QTest::addRow("RetryCancel Exclamation") << recipeFor(ButtonSet::RetryCancel, IconStyle::Exclamation)
                                             << R"(Msgbox "Hi",vbExclamation + vbRetryCancel + vbDefaultButton1,"T")";
    QTest::addRow("RetryCancel Information") << recipeFor(ButtonSet::RetryCancel, IconStyle::Information)
                                             << R"(Msgbox "Hi",vbInformation + vbRetryCancel + vbDefaultButton1,"T")";
    QTest::addRow("YesNo NoIcon") << recipeFor(ButtonSet::YesNo, IconStyle::NoIcon)
                                  << R"(Msgbox "Hi",vbYesNo + vbDefaultButton1,"T")";
    QTest::addRow("YesNo Critical") << recipeFor(ButtonSet::YesNo, IconStyle::Critical)
                                    << R"(Msgbox "Hi",vbCritical + vbYesNo + vbDefaultButton1,"T")";
    QTest::addRow("YesNo Question") << recipeFor(ButtonSet::YesNo, IconStyle::Question)
                                    << R"(Msgbox "Hi",vbQuestion + vbYesNo + vbDefaultButton1,"T")";
    QTest::addRow("YesNo Exclamation") << recipeFor(ButtonSet::YesNo, IconStyle::Exclamation)
                                       << R"(Msgbox "Hi",vbExclamation + vbYesNo + vbDefaultButton1,"T")";
    QTest::addRow("YesNo Information") << recipeFor(ButtonSet::YesNo, IconStyle::Information)
                                       << R"(Msgbox "Hi",vbInformation + vbYesNo + vbDefaultButton1,"T")";
    QTest::addRow("YesNoCancel NoIcon") << recipeFor(ButtonSet::YesNoCancel, IconStyle::NoIcon)
                                        << R"(Msgbox "Hi", vbYesNoCancel+ vbDefaultButton1 ,"T")";
    QTest::addRow("YesNoCancel Critical") << recipeFor(ButtonSet::YesNoCancel, IconStyle::Critical)
                                          << R"(Msgbox "Hi", vbCritical + vbYesNoCancel + vbDefaultButton1,"T")";
    QTest::addRow("YesNoCancel Question") << recipeFor(ButtonSet::YesNoCancel, IconStyle::Question)
                                          << R"(Msgbox "Hi", vbQuestion + vbYesNoCancel + vbDefaultButton1,"T")";
    QTest::addRow("YesNoCancel Exclamation") << recipeFor(ButtonSet::YesNoCancel, IconStyle::Exclamation)
                                             << R"(Msgbox "Hi",vbExclamation + vbYesNoCancel + vbDefaultButton1,"T")";
    QTest::addRow("YesNoCancel Information") << recipeFor(ButtonSet::YesNoCancel, IconStyle::Information)
                                             << R"(Msgbox "Hi",vbInformation + vbYesNoCancel + vbDefaultButton1,"T")";
    QTest::addRow("AbortRetryIgnore NoIcon") << recipeFor(ButtonSet::AbortRetryIgnore, IconStyle::NoIcon)
                                             << R"(Msgbox "Hi",vbAbortRetryIgnore + vbDefaultButton1, "T")";
    QTest::addRow("AbortRetryIgnore Critical") << recipeFor(ButtonSet::AbortRetryIgnore,
        IconStyle::Critical) << R"(Msgbox "Hi",vbCritical + vbAbortRetryIgnore + vbDefaultButton1,"T")";
    QTest::addRow("AbortRetryIgnore Question") << recipeFor(ButtonSet::AbortRetryIgnore,
        IconStyle::Question) << R"(Msgbox "Hi", vbQuestion + vbAbortRetryIgnore + vbDefaultButton1,"T")";
    QTest::addRow("AbortRetryIgnore Exclamation") << recipeFor(ButtonSet::AbortRetryIgnore,
        IconStyle::Exclamation) << R"(Msgbox "Hi",vbExclamation + vbAbortRetryIgnore + vbDefaultButton1, "T")";
    QTest::addRow("AbortRetryIgnore Information") << recipeFor(ButtonSet::AbortRetryIgnore,
        IconStyle::Information) << R"(Msgbox "Hi",vbInformation + vbAbortRetryIgnore + vbDefaultButton1,"T")";
    QTest::addRow("CaptionIcon") << recipeFor(SpecialStyle::CaptionIcon)
                                 << R"(Msgbox "Hi",vbExclamation + vbYesNo + vbDefaultButton1,"T")";
    QTest::addRow("CaptionNoIcon") << recipeFor(SpecialStyle::CaptionNoIcon)
                                   << R"(Msgbox "Hi",vbYesNo + vbDefaultButton1,"T")";
    QTest::addRow("IncludeHelp")
        << recipeFor(SpecialStyle::IncludeHelp)
        << R"(Msgbox "Hi",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,"T")";
}

void TestStatement::everyStatementToTheCharacter()
{
    QFETCH(StatementRecipe, recipe);
    QFETCH(QString, statement);
    // The namespace has to be written out here and below: inside the class, the plain name
    // buildStatement finds the test slot of that name and hides the function under test. The same
    // holds for textExpression.
    QCOMPARE(tarnwell::buildStatement(recipe.fragment, u"Hi", u"T", u"\""), statement);
}

// Most rows use one recipe and vary the texts, so what changes in the result comes from the
// message or the title. The blank after the first comma belongs to that fragment.
void TestStatement::buildStatement_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("statement");
    const QString okNoIcon = recipeFor(ButtonSet::Ok, IconStyle::NoIcon).fragment.toString();
    QTest::addRow("the 50 character example") << okNoIcon << "Hello"
                                              << "Demo"
                                              << R"(Msgbox "Hello", vbOKOnly + vbDefaultButton1,"Demo")";
    QTest::addRow("empty texts keep all four quotes") << okNoIcon << ""
                                                      << ""
                                                      << R"(Msgbox "", vbOKOnly + vbDefaultButton1,"")";
    QTest::addRow("blanks around the texts are kept") << okNoIcon << "  Hello "
                                                      << " Demo  "
                                                      << R"(Msgbox "  Hello ", vbOKOnly + vbDefaultButton1," Demo  ")";
    // The three quotes at the end are the doubled inner quote followed by the closing one.
    QTest::addRow("quote inside message is doubled")
        << okNoIcon << R"(He said "hi")"
        << "Demo"
        << R"(Msgbox "He said ""hi""", vbOKOnly + vbDefaultButton1,"Demo")";
    QTest::addRow("quote inside title is doubled") << okNoIcon << "Hello"
                                                   << R"("Q")"
                                                   << R"(Msgbox "Hello", vbOKOnly + vbDefaultButton1,"""Q""")";
    // Four quotes in a row: one opens the literal, two stand for the quote in the text, and one
    // closes it.
    QTest::addRow("a lone quote as message") << okNoIcon << R"(")"
                                             << ""
                                             << R"(Msgbox """", vbOKOnly + vbDefaultButton1,"")";
    QTest::addRow("trailing blank of the fragment stays before the title")
        << recipeFor(ButtonSet::AbortRetryIgnore, IconStyle::NoIcon).fragment.toString() << "a"
        << "b"
        << R"(Msgbox "a",vbAbortRetryIgnore + vbDefaultButton1, "b")";
    QTest::addRow("non-ASCII text passes unchanged")
        << okNoIcon << QString::fromUtf8("Perché 😀") << QString::fromUtf8("שלום")
        << QString::fromUtf8(R"(Msgbox "Perché 😀", vbOKOnly + vbDefaultButton1,"שלום")");
    // A tab may stand inside a VBA literal, so it is left as it is. The character with code 1 ends
    // the literal and is joined on as Chr(1).
    QTest::addRow("a tab stays inside the quotes, another control character is named")
        << okNoIcon << "a\tb"
        << "c\x01"
        << "Msgbox \"a\tb\", vbOKOnly + vbDefaultButton1,\"c\" & Chr(1)";
    // A raw line end inside the quotes would break the statement in two. The literal is closed
    // before it and opened again only if text follows, so the title ends in vbCrLf without an
    // empty literal behind it.
    QTest::addRow("pasted lines in message and title stay on one line")
        << okNoIcon << "line1\nline2"
        << "T\r\n"
        << R"(Msgbox "line1" & vbLf & "line2", vbOKOnly + vbDefaultButton1,"T" & vbCrLf)";
}

// Rows for the default spelling. Text stays in quoted literals; line ends, control characters and
// invisible marks are taken out and joined on by name or number. Codes up to 127 are expected as
// Chr, higher ones as ChrW.
void TestStatement::textExpression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expression");
    QTest::addRow("plain text is one literal") << "Hello"
                                               << R"("Hello")";
    QTest::addRow("empty text stays two quotes") << ""
                                                 << R"("")";
    // CR followed by LF is taken as a pair before either is looked at alone, so four characters
    // give two names. The row with LF before CR further down shows that the other order is not a
    // pair.
    QTest::addRow("CR LF twice between words") << "a\r\n\r\nb"
                                               << R"("a" & vbCrLf & vbCrLf & "b")";
    QTest::addRow("leading LF leaves no empty literal") << "\nx"
                                                        << R"(vbLf & "x")";
    QTest::addRow("trailing CR LF") << "trailing\r\n"
                                    << R"("trailing" & vbCrLf)";
    // The text before the line end closes with three quotes, two for the quote after hi and one to
    // end the literal, and then the join begins.
    QTest::addRow("doubled quotes next to a line end") << "say \"hi\"\nbye"
                                                       << R"("say ""hi""" & vbLf & "bye")";
    QTest::addRow("lone CR") << "a\rb"
                             << R"("a" & vbCr & "b")";
    QTest::addRow("LF CR is two line ends") << "a\n\rb"
                                            << R"("a" & vbLf & vbCr & "b")";
    QTest::addRow("only a line end") << "\r\n"
                                     << "vbCrLf";
    QTest::addRow("next line, line and paragraph separators")
        << utf16(u"a\u0085b\u2028c\u2029") << R"("a" & ChrW(133) & "b" & ChrW(8232) & "c" & ChrW(8233))";
    // Built with utf16 because the text starts with a NUL: a conversion that looks for the
    // terminator would stop at once and give an empty string.
    QTest::addRow("other control characters in decimal")
        << utf16(u"\u0000\u001f\u001b[0m") << R"(Chr(0) & Chr(31) & Chr(27) & "[0m")";
    QTest::addRow("a tab stays in the literal, DEL is named") << "a\tb\x7f"
                                                              << "\"a\tb\" & Chr(127)";
    // Left raw, the override would change the order in which the editor shows the rest of the
    // line, so code and display would no longer agree. The number keeps it visible: U+202E is
    // 8238.
    QTest::addRow("a right-to-left override cannot turn the line round")
        << utf16(u"x\u202Eyz\u202C") << R"("x" & ChrW(8238) & "yz" & ChrW(8236))";
    QTest::addRow("direction marks, isolates and the Arabic letter mark") << utf16(
        u"\u200E\u200F\u2066a\u2069\u061C") << "ChrW(8206) & ChrW(8207) & ChrW(8294) & \"a\" & ChrW(8297) & ChrW(1564)";
    QTest::addRow("zero-width space, word joiner, invisible operators and the byte-order mark")
        << utf16(u"a\u200Bb\u2060\u2064\uFEFF") << R"("a" & ChrW(8203) & "b" & ChrW(8288) & ChrW(8292) & ChrW(65279))";
    // The first and last character of each range, so a limit that is off by one shows here.
    QTest::addRow("C1 controls and interlinear annotation marks")
        << utf16(u"\u0080\u009F\uFFF9\uFFFB") << "ChrW(128) & ChrW(159) & ChrW(65529) & ChrW(65531)";
    // These marks are invisible too but belong to the text: U+200D holds an emoji sequence
    // together, and cutting it out of the literal would scatter one sign over several pieces.
    QTest::addRow("joiners and the soft hyphen stay inside words and emoji") << utf16(
        u"\U0001F469\u200D\U0001F4BB co\u00ADop \u200C") << utf16(u"\"\U0001F469\u200D\U0001F4BB co\u00ADop \u200C\"");
    // Neighbours of the ranges that are named by number: U+202F follows the override U+202E, and
    // U+2065 lies between U+2064 and U+2066, which are both taken out. A range drawn too wide
    // would take these with it.
    QTest::addRow("the character after the overrides is kept")
        << utf16(u"\u202F\u2065\u2070") << utf16(u"\"\u202F\u2065\u2070\"");
    QTest::addRow("emoji and right-to-left text between lines")
        << QString::fromUtf8("😀\nשלום") << QString::fromUtf8(R"("😀" & vbLf & "שלום")");
}

void TestStatement::textExpression()
{
    QFETCH(QString, text);
    QFETCH(QString, expression);
    QCOMPARE(tarnwell::textExpression(text, u"\""), expression);
}

// In this spelling, characters beyond ASCII leave the literal as well and are written one UTF-16
// unit at a time.
void TestStatement::chrWSpelling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expression");
    QTest::addRow("an accent after ASCII") << QString::fromUtf8("perché") << R"("perch" & ChrW(233))";
    QTest::addRow("Arabic letters one by one") << QString::fromUtf8("مر") << "ChrW(1605) & ChrW(1585)";
    // ChrW is given one 16-bit unit at a time here, so U+1F600 is split into its surrogates D83D
    // and DE00, which are 55357 and 56832. Their order matters: high one first.
    QTest::addRow("outside the BMP: both surrogates")
        << QString::fromUtf8("a😀") << R"("a" & ChrW(55357) & ChrW(56832))";
    // Each quote is alone between other pieces and becomes a literal of its own, four quotes long.
    // The accented letter, the CR LF pair and the single LF follow as separate pieces of the same
    // chain.
    QTest::addRow("next to line breaks and doubled quotes")
        << QString::fromUtf8("\"é\"\r\nñ\nx") << R"("""" & ChrW(233) & """" & vbCrLf & ChrW(241) & vbLf & "x")";
    QTest::addRow("a tab stays inside the quotes") << QString::fromUtf8("\tü\t") << "\"\t\" & ChrW(252) & \"\t\"";
    QTest::addRow("control characters keep their Chr")
        << QString::fromUtf8("\x01ü\x7f") << "Chr(1) & ChrW(252) & Chr(127)";
    QTest::addRow("CJK and the byte-order mark") << utf16(u"你\uFEFF") << "ChrW(20320) & ChrW(65279)";
    // Includes the blank and the tilde, the two ends of the printable range, which have to stay
    // inside the literal.
    QTest::addRow("printable ASCII is left alone") << "~ !az{}"
                                                   << R"("~ !az{}")";
    QTest::addRow("empty text") << ""
                                << R"("")";
}

void TestStatement::chrWSpelling()
{
    QFETCH(QString, text);
    QFETCH(QString, expression);
    const QString written = tarnwell::textExpression(text, u"\"", Spelling::AsciiChrW);
    QCOMPARE(written, expression);
    // Tests the promise of the spelling apart from the expected text: if a row's expectation
    // itself held a character outside ASCII, the comparison above could pass and this loop would
    // still fail.
    for (QChar c : written)
        QVERIFY2((c >= u' ' && c <= u'~') || c == u'\t', qPrintable(written));
}

void TestStatement::buildStatement()
{
    QFETCH(QString, fragment);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, statement);
    QCOMPARE(tarnwell::buildStatement(fragment, message, title, u"\""), statement);
}

void TestStatement::captions()
{
    // Counts as 7 for the keyword and its blank, 7 for the quoted message, 30 for the fragment and
    // 6 for the quoted title.
    QCOMPARE(
        tarnwell::buildStatement(recipeFor(ButtonSet::Ok, IconStyle::NoIcon).fragment, u"Hello", u"Demo", u"\"").size(),
        50);
    // Listed in the order of the ButtonSet enumerators, since the loop uses the enumerator's
    // number as the index. The icon lists below depend on IconStyle in the same way.
    const QStringList buttonCaptions = { u"OK"_s, u"OK + CANCEL"_s, u"Abort + Retry + Ignore"_s, u"YES + NO + CANCEL"_s,
        u"YES + NO"_s, u"RETRY + CANCEL"_s };
    for (ButtonSet b : kButtonSets)
        QCOMPARE(buttonSetCaption(b), buttonCaptions.at(static_cast<int>(b)));
    // The style label and the caption beside the option differ in two rows, as the window has always shown them.
    const QStringList styleCaptions = { u"No Icon"_s, u"Critical"_s, u"Qestion"_s, u"Exclamation"_s, u"Information"_s };
    const QStringList optionCaptions
        = { u"No Icon"_s, u"Critical"_s, u"Question"_s, u"Exlamation"_s, u"Information"_s };
    for (IconStyle s : kIconStyles) {
        QCOMPARE(iconStyleCaption(s), styleCaptions.at(static_cast<int>(s)));
        QCOMPARE(iconOptionCaption(s), optionCaptions.at(static_cast<int>(s)));
    }
    QCOMPARE(specialStyleCaption(SpecialStyle::CaptionIcon), u"CAPTION + ICON"_s);
    QCOMPARE(specialStyleCaption(SpecialStyle::CaptionNoIcon), u"CAPTION NO ICON"_s);
    QCOMPARE(specialStyleCaption(SpecialStyle::IncludeHelp), u"HELP BUTTON"_s);
    QCOMPARE(specialOptionCaption(SpecialStyle::CaptionIcon), u"Caption + Icon"_s);
    QCOMPARE(specialOptionCaption(SpecialStyle::CaptionNoIcon), u"Caption No Icon"_s);
    QCOMPARE(specialOptionCaption(SpecialStyle::IncludeHelp), u"Includi Help"_s);
}

// A bare LF gets a CR before it, while an LF that already has one is left alone, so text that was
// converted before does not end up with two. A CR without LF stays as it is.
void TestStatement::windowsLineEnds()
{
    QCOMPARE(withCrLf(u"a\nb"), u"a\r\nb"_s);
    QCOMPARE(withCrLf(u"a\r\nb\n"), u"a\r\nb\r\n"_s);
    QCOMPARE(withCrLf(u"\n\n"), u"\r\n\r\n"_s);
    QCOMPARE(withCrLf(u"lone\rcr"), u"lone\rcr"_s);
    QCOMPARE(withCrLf(u""), u""_s);
}

// Each row gives a statement on one line and the number of lines it has to become. The lengths are
// chosen around the limit of 1023 characters, so a change to the limit means working these numbers
// out again.
void TestStatement::longLinesContinued_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lines");
    const auto repeated = [](const QString &piece, int times) {
        QString out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const QString tail = u",vbOKOnly + vbDefaultButton1,\"T\""_s;
    // 80 CJK characters in ChrW: what --ascii makes of a long Chinese prompt.
    QStringList chrW;
    for (int i = 0; i < 80; ++i)
        chrW << QStringLiteral("ChrW(%1)").arg(20320 + i);
    // 80 calls of 11 characters and 79 joins of 3 make 1117. With 7 characters in front and the 32
    // of the tail, the line has 1156, just too long for one.
    const QString cjk = u"Msgbox "_s + chrW.join(u" & "_s) + tail;
    QTest::addRow("within the limit, as it is") << u"Msgbox \"a\" & vbCrLf & \"b\""_s + tail << 1;
    // The 9 stands for the keyword with its blank and the two quotes, so the line is 1023
    // characters long exactly and must come back uncut. One more x would need a second line.
    QTest::addRow("exactly the limit, as it is") << u"Msgbox \""_s + repeated(u"x"_s, 1023 - 9) + u"\""_s << 1;
    QTest::addRow("80 CJK characters in ChrW: two lines") << cjk << 2;
    // The text holds " & " between words, which looks like a join but lies inside quotes. Breaking
    // there would leave a quote open at the end of the line, so the literal has to be closed and
    // opened again instead.
    QTest::addRow("a long literal cut, never at a join inside it")
        << u"Msgbox \""_s + repeated(u"Tom & Jerry "_s, 200) + u"\""_s + tail << 3;
    QTest::addRow("doubled quotes kept whole") << u"Msgbox \""_s + repeated(u"\"\""_s, 900) + u"\""_s + tail << 2;
    QTest::addRow("surrogate pairs kept whole") << u"Msgbox \""_s + repeated(u"\U0001F600"_s, 700) + u"\""_s << 2;
    // Message, fragment and title come to 7 + 2002 + 158 + 2002 = 4169 characters. Four lines hold
    // at most 4092, so five is the least possible, even before the marks and indents are counted.
    QTest::addRow("a long prompt and a long title meet at the longest fragment") << tarnwell::buildStatement(
        fragmentWithExtras(recipeFor(ButtonSet::YesNoCancel, IconStyle::Information), BoxExtras { 3, kExtraFlags }),
        repeated(u"p"_s, 2000), repeated(u"t"_s, 2000), u"\""_s) << 5;
    // The first 7 characters, the keyword and its blank, are replaced by the If form with its
    // bracket. The break has to work the same way whatever stands around the chain of joins.
    QTest::addRow("the If form") << u"If Msgbox("_s + cjk.sliced(7) + u") = vbYes Then"_s << 2;
    // VBA accepts at most 24 continuations in one statement. About 42000 characters do not fit in
    // 25 lines of 1023, so whatever is left over stays on the last line, beyond the limit.
    QTest::addRow("no more than 24 continuations")
        << u"Msgbox "_s + repeated(u"ChrW(20320) & "_s, 3000) + u"\"end\""_s + tail << 25;
}

void TestStatement::longLinesContinued()
{
    QFETCH(QString, line);
    QFETCH(int, lines);
    const QString broken = withContinuations(line, u"\r\n");
    const QStringList physical = broken.split(u"\r\n"_s);
    QCOMPARE(physical.size(), lines);
    // A line that fits must come back unchanged, with no mark or indent added. The checks below
    // concern cut lines, so the test ends here.
    if (lines == 1) {
        QCOMPARE(broken, line);
        return;
    }
    QString joined;
    for (qsizetype i = 0; i < physical.size(); ++i) {
        const QString &p = physical[i];
        // The last line needs its own treatment below: it has no continuation mark, and its length
        // is not limited once the continuations are used up.
        const bool last = i + 1 == physical.size();
        // Each line the editor takes (the last too, where the continuations did not run out),
        // each but the last continued after a join, the quotes of each closed on it.
        if (!last || lines < kMostContinuations + 1)
            QVERIFY2(p.size() <= kLongestLine, qPrintable(QString::number(p.size())));
        if (!last)
            QVERIFY(p.endsWith(u" & _"_s));
        // An even count means that the literals on this line are closed. A doubled quote counts as
        // two, so a cut between its halves would leave an odd number: "a"" has three.
        QCOMPARE(p.count(u'"') % 2, 0);
        QVERIFY(!p.isEmpty() && !p.back().isHighSurrogate());
        // Relies on an indent of four characters on each line after the first. If
        // withContinuations indents differently, this number has to change with it.
        joined += i == 0 ? p : p.sliced(4); // past the indent
        if (!last) {
            // Turns the ending " & _" into " & ", so the next piece follows as it would on one
            // line.
            joined.chop(2); // " _", leaving the join's " &"
            joined += u' ';
        }
    }
    // Read back as one line, the code is the same but for literals cut in two: "ab" is "a" & "b".
    QCOMPARE(QString(joined).remove(u"\" & \""_s), QString(line).remove(u"\" & \""_s));
}

// Supplies a main function with a core application and no window system, since the tests work on
// text alone. The moc output is included after it because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
