#include "statement/statement.h"

#include <array>
#include <cstddef>

namespace tarnwell {
namespace {

constexpr std::size_t index(ButtonSet b) { return static_cast<std::size_t>(b); }
constexpr std::size_t index(IconStyle s) { return static_cast<std::size_t>(s); }
constexpr std::size_t index(SpecialStyle s) { return static_cast<std::size_t>(s); }

constexpr std::uint32_t kIconValue[] = { 0, mb::IconError, mb::IconQuestion, mb::IconWarning, mb::IconInformation };
static_assert(std::size(kIconValue) == std::size(kIconStyles));

constexpr std::size_t kPairs = std::size(kButtonSets) * std::size(kIconStyles);
constexpr std::size_t pairIndex(ButtonSet b, IconStyle s) { return index(b) * std::size(kIconStyles) + index(s); }

constexpr StatementRecipe pair(ButtonSet b, IconStyle s, const char16_t *fragment)
{
    return { static_cast<std::uint32_t>(index(b)) + kIconValue[index(s)], QStringView(fragment) };
}

using B = ButtonSet;
using I = IconStyle;

// All 33 recipes. The fragments were written by hand over the years and follow no single
// pattern (a blank after the first comma or not, a stray blank before the last comma or
// after it); they are kept exactly as users have pasted them.
// The pairs come first, indexed by pairIndex; then the special styles.
constexpr std::array<StatementRecipe, kPairs + std::size(kSpecialStyles)> kRecipes = {
    pair(B::Ok, I::NoIcon, u", vbOKOnly + vbDefaultButton1,"),
    pair(B::Ok, I::Critical, u", vbCritical + vbOKOnly + vbDefaultButton1,"),
    pair(B::Ok, I::Question, u", vbQuestion + vbOKOnly + vbDefaultButton1,"),
    pair(B::Ok, I::Exclamation, u",vbExclamation + vbOKOnly + vbDefaultButton1,"),
    pair(B::Ok, I::Information, u",vbInformation + vbOKOnly + vbDefaultButton1,"),

    pair(B::OkCancel, I::NoIcon, u",vbOKCancel + vbDefaultButton1,"),
    pair(B::OkCancel, I::Critical, u",vbCritical + vbOKCancel + vbDefaultButton1,"),
    pair(B::OkCancel, I::Question, u",vbQuestion + vbOKCancel + vbDefaultButton1,"),
    pair(B::OkCancel, I::Exclamation, u",vbExclamation + vbOKCancel + vbDefaultButton1,"),
    pair(B::OkCancel, I::Information, u",vbInformation + vbOKCancel + vbDefaultButton1,"),

    pair(B::AbortRetryIgnore, I::NoIcon, u",vbAbortRetryIgnore + vbDefaultButton1, "),
    pair(B::AbortRetryIgnore, I::Critical, u",vbCritical + vbAbortRetryIgnore + vbDefaultButton1,"),
    pair(B::AbortRetryIgnore, I::Question, u", vbQuestion + vbAbortRetryIgnore + vbDefaultButton1,"),
    pair(B::AbortRetryIgnore, I::Exclamation, u",vbExclamation + vbAbortRetryIgnore + vbDefaultButton1, "),
    pair(B::AbortRetryIgnore, I::Information, u",vbInformation + vbAbortRetryIgnore + vbDefaultButton1,"),

    pair(B::YesNoCancel, I::NoIcon, u", vbYesNoCancel+ vbDefaultButton1 ,"),
    pair(B::YesNoCancel, I::Critical, u", vbCritical + vbYesNoCancel + vbDefaultButton1,"),
    pair(B::YesNoCancel, I::Question, u", vbQuestion + vbYesNoCancel + vbDefaultButton1,"),
    pair(B::YesNoCancel, I::Exclamation, u",vbExclamation + vbYesNoCancel + vbDefaultButton1,"),
    pair(B::YesNoCancel, I::Information, u",vbInformation + vbYesNoCancel + vbDefaultButton1,"),

    pair(B::YesNo, I::NoIcon, u",vbYesNo + vbDefaultButton1,"),
    pair(B::YesNo, I::Critical, u",vbCritical + vbYesNo + vbDefaultButton1,"),
    pair(B::YesNo, I::Question, u",vbQuestion + vbYesNo + vbDefaultButton1,"),
    pair(B::YesNo, I::Exclamation, u",vbExclamation + vbYesNo + vbDefaultButton1,"),
    pair(B::YesNo, I::Information, u",vbInformation + vbYesNo + vbDefaultButton1,"),

    pair(B::RetryCancel, I::NoIcon, u",vbRetryCancel + vbDefaultButton1,"),
    pair(B::RetryCancel, I::Critical, u",vbCritical + vbRetryCancel + vbDefaultButton1,"),
    pair(B::RetryCancel, I::Question, u", vbQuestion + vbRetryCancel + vbDefaultButton1,"),
    pair(B::RetryCancel, I::Exclamation, u",vbExclamation + vbRetryCancel + vbDefaultButton1,"),
    pair(B::RetryCancel, I::Information, u",vbInformation + vbRetryCancel + vbDefaultButton1,"),

    // CaptionIcon and CaptionNoIcon say in other words what YesNo with Exclamation and with NoIcon say.
    StatementRecipe { mb::IconWarning + index(B::YesNo), QStringView(u",vbExclamation + vbYesNo + vbDefaultButton1,") },
    StatementRecipe { index(B::YesNo), QStringView(u",vbYesNo + vbDefaultButton1,") },
    StatementRecipe { mb::Help + mb::IconError + index(B::RetryCancel),
        QStringView(u",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,") },
};

// The table must list the pairs in index order; a misplaced row would silently pair a fragment
// with another button set's preview.
constexpr bool pairsInIndexOrder()
{
    for (ButtonSet b : kButtonSets)
        for (IconStyle s : kIconStyles)
            if (kRecipes[pairIndex(b, s)].previewStyle != index(b) + kIconValue[index(s)])
                return false;
    return true;
}
static_assert(pairsInIndexOrder());

using F = StyleField;
constexpr std::array<StyleConstant, 21> kStyleConstants = { {
    { "vbOKOnly", 0, F::Set, nullptr },
    { "vbOKCancel", 1, F::Set, nullptr },
    { "vbAbortRetryIgnore", 2, F::Set, nullptr },
    { "vbYesNoCancel", 3, F::Set, nullptr },
    { "vbYesNo", 4, F::Set, nullptr },
    { "vbRetryCancel", 5, F::Set, nullptr },
    { "vbCritical", mb::IconError, F::Icon, nullptr },
    { "vbQuestion", mb::IconQuestion, F::Icon, nullptr },
    { "vbExclamation", mb::IconWarning, F::Icon, nullptr },
    { "vbInformation", mb::IconInformation, F::Icon, nullptr },
    { "vbDefaultButton1", 0, F::DefaultButton, nullptr },
    { "vbDefaultButton2", mb::DefaultButtonStep, F::DefaultButton, "the second button is the default" },
    { "vbDefaultButton3", 2 * mb::DefaultButtonStep, F::DefaultButton, "the third button is the default" },
    { "vbDefaultButton4", 3 * mb::DefaultButtonStep, F::DefaultButton, "the fourth button is the default" },
    { "vbApplicationModal", 0, F::Modality, nullptr },
    { "vbSystemModal", mb::SystemModal, F::Modality, "the box stays above every other window" },
    { "vbMsgBoxHelpButton", mb::Help, F::Flag, "the box has a Help button" },
    { "vbMsgBoxSetForeground", mb::SetForeground, F::Flag, "the box comes to the foreground" },
    // VBA names no constant for this one: the code writes its value.
    { "&H20000", mb::DefaultDesktopOnly, F::Flag, "the box shows on the default desktop only" },
    { "vbMsgBoxRight", mb::Right, F::Flag, "the text is aligned to the right" },
    { "vbMsgBoxRtlReading", mb::RtlReading, F::Flag, "the text reads from right to left" },
} };

} // namespace

std::span<const StyleConstant> styleConstants() { return kStyleConstants; }

StatementRecipe recipeFor(ButtonSet buttons, IconStyle icon) { return kRecipes[pairIndex(buttons, icon)]; }

StatementRecipe recipeFor(SpecialStyle special) { return kRecipes[kPairs + index(special)]; }

namespace {
constexpr int kDefaultButtons = 4;
constexpr std::uint32_t defaultButtonValue(int n) { return std::uint32_t(n - 1) * mb::DefaultButtonStep; }
constexpr const char *constantName(StyleField field, std::uint32_t value)
{
    for (const StyleConstant &c : kStyleConstants)
        if (c.field == field && c.value == value)
            return c.name;
    return nullptr;
}
static_assert(constantName(StyleField::DefaultButton, defaultButtonValue(kDefaultButtons)));
bool otherDefault(const BoxExtras &extras)
{
    return extras.defaultButton > 1 && extras.defaultButton <= kDefaultButtons;
}
} // namespace

QStringList extraConstants(const StatementRecipe &recipe, const BoxExtras &extras)
{
    const std::uint32_t added = extras.flags & kExtraFlags & ~recipe.previewStyle;
    QStringList constants;
    for (const StyleConstant &c : kStyleConstants) {
        const bool wanted = c.field == StyleField::DefaultButton
            ? otherDefault(extras) && c.value == defaultButtonValue(extras.defaultButton)
            : (c.field == StyleField::Modality || c.field == StyleField::Flag) && c.value && (added & c.value);
        if (wanted)
            constants << QLatin1StringView(c.name);
    }
    return constants;
}

QString fragmentWithExtras(const StatementRecipe &recipe, const BoxExtras &extras)
{
    QString fragment = recipe.fragment.toString();
    QStringList constants = extraConstants(recipe, extras);
    if (constants.isEmpty())
        return fragment;
    // Every recipe names its default button, the first; what follows it (blanks, the comma) stays after.
    const QLatin1StringView first(constantName(StyleField::DefaultButton, 0));
    const qsizetype at = fragment.indexOf(first);
    Q_ASSERT(at >= 0);
    if (!otherDefault(extras))
        constants.prepend(first); // the first stays the default
    fragment.replace(at, first.size(), constants.join(QStringLiteral(" + ")));
    return fragment;
}

std::uint32_t styleWithExtras(const StatementRecipe &recipe, const BoxExtras &extras)
{
    std::uint32_t style = (recipe.previewStyle & ~mb::DefaultButtonMask) | (extras.flags & kExtraFlags);
    if (otherDefault(extras))
        style |= defaultButtonValue(extras.defaultButton);
    return style;
}

namespace {

// Characters that change how the code reads without being seen: C1 controls, the Arabic letter
// mark, the zero-width space, direction marks, embeddings, overrides and isolates, invisible
// operators, the byte-order mark and the interlinear annotation marks. Inside a literal they
// would make an editor show the statement otherwise than it runs. The joiners and the soft
// hyphen are not among them: they belong inside words and emoji.
bool invisible(char16_t c)
{
    return (c >= 0x0080 && c <= 0x009F) || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF
        || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The Visual Basic name of a character that cannot stand inside a one-line string literal, or
// nothing. CR LF is taken as one line end before this is asked.
QString unquotable(char16_t c, Spelling spelling)
{
    switch (c) {
    case u'\n': return QStringLiteral("vbLf");
    case u'\r': return QStringLiteral("vbCr");
    case u'\t': return {}; // a tab is fine inside the quotes
    default: break;
    }
    if (c < 0x20 || c == 0x7F)
        return QStringLiteral("Chr(%1)").arg(int(c));
    if (writtenAsChrW(c) || (spelling == Spelling::AsciiChrW && c > 0x7E))
        return QStringLiteral("ChrW(%1)").arg(int(c));
    return {};
}

} // namespace

bool writtenAsChrW(char16_t c) { return c == 0x2028 || c == 0x2029 || invisible(c); }

QString namedInvisibles(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (writtenAsChrW(c.unicode()))
            out += QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString textExpression(QStringView text, QStringView quoteMark, Spelling spelling)
{
    const QString quote = quoteMark.toString();
    QString expression;
    QString literal;
    const auto join = [&expression](const QString &piece) {
        if (!expression.isEmpty())
            expression.append(u" & ");
        expression.append(piece);
    };
    const auto closeLiteral = [&] {
        if (literal.isEmpty())
            return;
        // A quote inside a string literal is written twice.
        if (!quote.isEmpty())
            literal.replace(quote, quote + quote);
        join(quote + literal + quote);
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QString name;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            name = QStringLiteral("vbCrLf");
            ++i;
        } else {
            name = unquotable(c, spelling);
        }
        if (name.isEmpty()) {
            literal.append(QChar(c));
            continue;
        }
        closeLiteral();
        join(name);
    }
    closeLiteral();
    return expression.isEmpty() ? quote + quote : expression;
}

QString withCrLf(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            out += u'\r';
        out += text[i];
    }
    return out;
}

QString buildStatement(
    QStringView fragment, QStringView message, QStringView title, QStringView quote, Spelling spelling)
{
    QString statement = QStringLiteral("Msgbox ");
    statement.append(textExpression(message, quote, spelling))
        .append(fragment)
        .append(textExpression(title, quote, spelling));
    return statement;
}

namespace {

// The longest literal a piece of a broken line holds. Between two joins there can be the end of the
// prompt's last literal, the fragment (some 250 characters with every extra) and the start of the
// title's first: with the indent and the continuation they still fit a line.
constexpr qsizetype kLongestLiteral = 300;

// Every string literal longer than a line can hold cut into literals joined with " & ", never
// inside a doubled quote or a surrogate pair.
QString literalsCut(QStringView line)
{
    QString out;
    out.reserve(line.size() + line.size() / kLongestLiteral * 5);
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] != u'"') {
            out += line[i++];
            continue;
        }
        // A literal: from its quote to the quote that closes it (a doubled quote stays inside).
        out += u'"';
        ++i;
        qsizetype inPiece = 0;
        while (i < line.size()) {
            const bool doubled = line[i] == u'"' && i + 1 < line.size() && line[i + 1] == u'"';
            if (line[i] == u'"' && !doubled)
                break;
            const qsizetype unit = doubled || (line[i].isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
            if (inPiece + unit > kLongestLiteral) {
                out += QStringLiteral("\" & \"");
                inPiece = 0;
            }
            out += line.sliced(i, unit);
            inPiece += unit;
            i += unit;
        }
        if (i < line.size()) {
            out += u'"';
            ++i;
        }
    }
    return out;
}

} // namespace

QString withContinuations(QStringView line, QStringView lineEnd)
{
    if (line.size() <= kLongestLine)
        return line.toString();
    const QString cut = literalsCut(line);
    // The pieces between the " & " joins that lie outside the literals; each but the first starts
    // with its join.
    QList<QStringView> pieces;
    const QStringView all(cut);
    bool inLiteral = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i] == u'"')
            inLiteral = !inLiteral;
        else if (!inLiteral && all.sliced(i).startsWith(u" & ")) {
            pieces << all.sliced(start, i - start);
            start = i;
            i += 2;
        }
    }
    pieces << all.sliced(start);

    const QLatin1StringView continued(" _"), indent("    ");
    QString out;
    QString current = pieces.first().toString();
    int continuations = 0;
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        const QStringView piece = pieces[k];
        const QStringView joined = piece.sliced(3); // after " & "
        if (current.size() + piece.size() + continued.size() > kLongestLine && continuations < kMostContinuations) {
            out += current;
            out += QStringLiteral(" &");
            out += continued;
            out += lineEnd;
            current = indent;
            current += joined;
            ++continuations;
        } else {
            current += piece;
        }
    }
    return out + current;
}

QString buttonSetCaption(ButtonSet buttons)
{
    static constexpr const char *captions[]
        = { "OK", "OK + CANCEL", "Abort + Retry + Ignore", "YES + NO + CANCEL", "YES + NO", "RETRY + CANCEL" };
    return QLatin1StringView(captions[index(buttons)]);
}

QString iconStyleCaption(IconStyle icon)
{
    static constexpr const char *captions[] = { "No Icon", "Critical", "Qestion", "Exclamation", "Information" };
    return QLatin1StringView(captions[index(icon)]);
}

QString iconOptionCaption(IconStyle icon)
{
    static constexpr const char *captions[] = { "No Icon", "Critical", "Question", "Exlamation", "Information" };
    return QLatin1StringView(captions[index(icon)]);
}

QString specialStyleCaption(SpecialStyle special)
{
    static constexpr const char *captions[] = { "CAPTION + ICON", "CAPTION NO ICON", "HELP BUTTON" };
    return QLatin1StringView(captions[index(special)]);
}

QString specialOptionCaption(SpecialStyle special)
{
    static constexpr const char *captions[] = { "Caption + Icon", "Caption No Icon", "Includi Help" };
    return QLatin1StringView(captions[index(special)]);
}

} // namespace tarnwell
