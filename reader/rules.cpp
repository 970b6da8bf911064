/*
 * Checks one parsed MsgBox call and reports each problem with a rule's id, a message and a span of
 * the code. findingsOf works out the meaning of Buttons once and passes it to the checks, whose
 * order is the order of the findings; a check adds nothing where the value it needs is unknown.
 * Checks that depend on how an argument is written run the lexer over its span again. The
 * functions at the end look at the whole text instead: which names it declares, and whether a file
 * is read as Unicode where it runs.
 */
#include "reader/rules.h"

#include "reader/constants.h"
#include "reader/lexer.h"
#include "reader/meaning.h"
#include "source/sourcefile.h"
#include "statement/codeforms.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// The values are indexes into kRules, so both lists must keep the same order.
enum RuleIndex {
    AnswerNeverReturned,
    AnswerAsStyle,
    UnknownConstant,
    NoSuchIcon,
    DefaultBeyondButtons,
    PromptTooLong,
    HiddenCharacter,
    NonAsciiText,
    MagicNumber,
};

// One entry for each RuleIndex value, in that order. ruleId takes the id from here, so an entry
// out of place would put another rule's id on a finding.
constexpr std::array<Rule, 9> kRules = { {
    { "answer-never-returned",
        "The call's answer is compared with an answer its buttons cannot give, so the comparison never holds." },
    { "answer-as-style",
        "An answer constant (vbOK, vbCancel, vbAbort, vbRetry, vbIgnore, vbYes, vbNo) stands in Buttons, where it "
        "counts as a button set." },
    { "unknown-constant",
        "A vb… name in Buttons that VBA does not define: under Option Explicit the code does not compile, without it "
        "the name is an empty variable, 0." },
    { "no-such-icon", "Buttons holds an icon, a button set or bits that no VBA constant names." },
    { "default-beyond-buttons", "The default button named is beyond the buttons the box shows." },
    { "prompt-too-long", "The prompt is longer than the 1,024 characters the box shows." },
    { "hidden-character",
        "A string literal holds a character that no editor shows: a bidi control, a zero-width or a C1 control "
        "character." },
    { "non-ascii-text",
        "A string literal holds characters that the code page the VB editor reads the file in cannot hold." },
    { "magic-number", "Buttons is written with numbers where VBA's constants say what the box shows." },
} };

QString ruleId(RuleIndex rule) { return QLatin1StringView(kRules[std::size_t(rule)].id); }

QString buttonsInWords(ButtonSet set)
{
    // There is no default case, and a value outside the enumeration would reach Q_UNREACHABLE,
    // which is undefined behaviour. A new button set needs its words here.
    switch (set) {
    case ButtonSet::Ok: return u"only OK"_s;
    case ButtonSet::OkCancel: return u"OK and Cancel"_s;
    case ButtonSet::AbortRetryIgnore: return u"Abort, Retry and Ignore"_s;
    case ButtonSet::YesNoCancel: return u"Yes, No and Cancel"_s;
    case ButtonSet::YesNo: return u"Yes and No"_s;
    case ButtonSet::RetryCancel: return u"Retry and Cancel"_s;
    }
    Q_UNREACHABLE();
}

QString numberInWords(qsizetype n)
{
    // Words go up to four, enough for three buttons and Help; other numbers come out as digits.
    static const char *const kWords[] = { "no", "one", "two", "three", "four" };
    return n >= 0 && n < 5 ? QLatin1StringView(kWords[n]) : QString::number(n);
}

// Each token of a span of the code, with the lexer that read it.
template <class Each> void forTokens(const Code &code, Span span, Each each)
{
    // The lexer gets the whole code and knows nothing of the span's end, so the loop has to stop
    // at the first token that starts at or after it.
    Lexer lexer(code, span.start);
    for (;;) {
        const Token t = lexer.next();
        // An Error token ends the walk without a word, and the caller keeps what it has gathered
        // so far. LineEnd tokens are passed on like the others.
        if (t.kind == TokenKind::End || t.kind == TokenKind::Error || t.start >= span.end)
            return;
        each(lexer, t);
    }
}

// A literal's text quoted in a message: short, on one line, its hidden characters named.
QString quotedLiteral(const QString &text)
{
    // The limit counts the ellipsis but not the quotes: a text of 41 characters is cut to 39 and
    // the ellipsis.
    constexpr qsizetype kLongest = 40;
    QString shown = namedInvisibles(text);
    // CR LF has to go first, or the pair would leave two blanks.
    shown.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    if (shown.size() > kLongest)
        shown = shown.left(kLongest - 1) + u'\u2026';
    return u'"' + shown + u'"';
}

// At least four digits, padded with zeros. toUpper is there for the hex digits: 0x200b becomes
// U+200B.
QString codePoint(char32_t c) { return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper(); }

// Meant only for characters that writtenAsChrW has picked out, since it does not check that the
// character is a hidden one.
QString hiddenKind(char16_t c)
{
    if (c >= 0x80 && c <= 0x9F)
        return u"a C1 control character"_s;
    if (c == 0x200B || c == 0xFEFF || (c >= 0x2060 && c <= 0x2064))
        return u"a zero-width character"_s;
    if (c == 0x2028 || c == 0x2029)
        return u"a line or paragraph separator"_s;
    if (c >= 0xFFF9 && c <= 0xFFFB)
        return u"an interlinear annotation mark"_s;
    // Whatever is left is called a bidi control, so a further kind of character accepted by
    // writtenAsChrW needs a branch of its own above.
    return u"a bidi control"_s;
}

// Compares the answers the code tests for with those the button set can give. A box with vbYesNo
// gives vbYes or vbNo, so a comparison with vbOK is reported. With anything odd in the number it
// is not certain which buttons appear, and the check says nothing.
void answerNeverReturned(const MsgBoxCall &call, const std::optional<ButtonsMeaning> &meaning, QList<Finding> &out)
{
    if (!meaning || !meaning->buttons || !meaning->odd.isEmpty())
        return;
    const QList<MessageBoxResult> answers = answersOf(*meaning->buttons);
    for (const auto &[answer, at] : call.comparedAnswers) {
        if (answers.contains(MessageBoxResult(answer)))
            continue;
        out.append({ ruleId(AnswerNeverReturned),
            QStringLiteral("the box shows %1, so MsgBox never returns %2")
                .arg(buttonsInWords(*meaning->buttons), answerConstant(MessageBoxResult(answer))),
            { at, at + answerConstant(MessageBoxResult(answer)).size() } });
    }
}

// Gathers each name of the Buttons argument with its qualifiers into one chain, and reports the
// chain when answerNamed knows it as an answer. The finding's span is the whole chain.
void answerAsStyle(
    const Code &code, const MsgBoxCall &call, const std::optional<ButtonsMeaning> &meaning, QList<Finding> &out)
{
    if (!call.arguments[1])
        return;
    // A name and the names it is qualified with (VbMsgBoxResult.vbOK) read as one.
    qsizetype chainStart = -1, chainEnd = -1;
    // Set by a dot that follows a name, so that the next name lengthens the chain. In
    // VbMsgBoxResult.vbOK the second name moves only chainEnd; in vbOK + vbYes the plus sign
    // closes the first chain.
    bool afterDot = false;
    // Reports the chain gathered so far and empties it. With no chain open it does nothing, so it
    // may be called at any token.
    const auto close = [&] {
        if (chainStart < 0)
            return;
        const Span span { chainStart, chainEnd };
        const QStringView written = code.text().sliced(span.start, span.end - span.start);
        // Emptied before the early returns, or a name that is no answer would run on into the next
        // one.
        chainStart = -1;
        const int answer = answerNamed(written);
        if (!answer)
            return;
        QString value;
        // Looks for the button set with the same number as the answer: vbOK is 1, the value of
        // vbOKCancel, and vbRetry is 4, the value of vbYesNo. For vbYes, 6, and vbNo, 7, there is
        // none, and value stays empty.
        for (const StyleConstant &c : styleConstants())
            if (c.field == StyleField::Set && c.value == std::uint32_t(answer))
                value = QStringLiteral("%1, the value of %2").arg(answer).arg(QLatin1StringView(c.name));
        // Win32 has a set 6 that VBA does not name (MB_CANCELTRYCONTINUE).
        if (value.isEmpty())
            value = answer == 6 ? u"6, a button set VBA does not name: Windows shows Cancel, Try Again and Continue"_s
                                : QStringLiteral("%1, a button set VBA does not name").arg(answer);
        QString message = QStringLiteral("%1 is an answer, not a style: it counts as %2").arg(written, value);
        // What the whole argument shows is added only when all of it has a name; the answer may be
        // just one of several terms.
        if (meaning && meaning->buttons && meaning->odd.isEmpty())
            message += QStringLiteral(", so the box shows %1").arg(buttonsInWords(*meaning->buttons));
        if (answer == int(MessageBoxResult::Ok))
            message += u", a Cancel button the prompt may not mention"_s;
        out.append({ ruleId(AnswerAsStyle), message, span });
    };
    forTokens(code, *call.arguments[1], [&](const Lexer &lexer, const Token &t) {
        if (t.kind == TokenKind::Name) {
            if (!afterDot)
                close();
            if (chainStart < 0)
                chainStart = t.start;
            chainEnd = t.end;
            afterDot = false;
        } else if (t.kind == TokenKind::Symbol && lexer.text(t) == u"." && chainStart >= 0) {
            afterDot = true;
        } else {
            close();
            afterDot = false;
        }
    });
    // A chain that reaches the end of the argument has no token after it to close it.
    close();
}

// Reports the names the reader could not resolve, except those the surrounding code declares
// itself.
void unknownConstants(const Code &code, const MsgBoxCall &call, const RuleContext &context, QList<Finding> &out)
{
    for (const Span &s : call.undefinedConstants) {
        const QString name = code.text().sliced(s.start, s.end - s.start).toString();
        // VBA ignores case in names, so the lookup is in lower case, and context.declared has to
        // hold its names that way.
        if (context.declared.contains(name.toLower()))
            continue;
        out.append({ ruleId(UnknownConstant),
            QStringLiteral("%1 is no VBA constant: with Option Explicit this does not compile, without it it is an "
                           "empty variable, 0")
                .arg(name),
            s });
    }
}

// Draws on two sources: the reader's notes on how Buttons is written, and the parts of the value
// that meaningOf could not name. One call can give several findings, all on the same span.
void noSuchIcon(
    const Code &code, const MsgBoxCall &call, const std::optional<ButtonsMeaning> &meaning, QList<Finding> &out)
{
    if (!meaning)
        return;
    // Without a span for Buttons the finding gets an empty one at the start of the call.
    const Span buttons = call.arguments[1].value_or(Span { call.offset, call.offset });
    // The reader's notes are of two kinds: answers used as styles (the rule before this one says
    // those) and icons added up.
    static const QStringList answerNotes = [] {
        // Notes are plain strings with no kind attached, so the answer notes are recognised by
        // making all of them, from vbOK to vbNo, and comparing texts. This holds only as long as
        // the reader words them with answerNote too.
        QStringList notes;
        for (int a = int(MessageBoxResult::Ok); a <= int(MessageBoxResult::No); ++a)
            notes << answerNote(a);
        return notes;
    }();
    for (const QString &note : call.notes)
        if (!answerNotes.contains(note))
            out.append({ ruleId(NoSuchIcon), note, buttons });
    if (meaning->odd.isEmpty())
        return;
    // The argument is quoted only where it differs from its value. vbCritical + 64 gives "Buttons
    // vbCritical + 64 is 80", while a plain 80 gives "Buttons is 80". The blank belongs to the
    // quoted part, so that none is left over without it.
    QString written = Lexer(code).spanText(buttons.start, buttons.end);
    written = written == QString::number(*call.buttons.value) ? QString() : written + u' ';
    // vbExclamation & vbYesNoCancel is "48" & "3", 483.
    bool joined = false;
    // Looks for an & anywhere in the argument, to explain a number nobody wrote. In 483 the icon
    // field is 224, which names no icon, and the message then adds how the number came about.
    forTokens(code, buttons, [&joined](const Lexer &lexer, const Token &t) {
        joined = joined || (t.kind == TokenKind::Symbol && lexer.text(t) == u"&");
    });
    for (const QString &odd : meaning->odd)
        out.append({ ruleId(NoSuchIcon),
            QStringLiteral("Buttons %1is %2: %3%4")
                .arg(written)
                .arg(*call.buttons.value)
                .arg(odd, joined ? u" (& joins the numbers as text, where + adds them)"_s : QString()),
            buttons });
}

// Compares the number of the default button with the count of buttons shown. An unnamed part
// anywhere in the value stops the check, because the count would rest on a guess.
void defaultBeyondButtons(const MsgBoxCall &call, const std::optional<ButtonsMeaning> &meaning, QList<Finding> &out)
{
    if (!meaning || !meaning->buttons || !meaning->odd.isEmpty())
        return;
    const std::uint32_t v = std::uint32_t(*call.buttons.value);
    // The field counts from 0 and buttons from 1. vbDefaultButton3 is 512, two steps of 256, which
    // gives 3; on vbYesNo only two buttons are shown, so it is reported.
    const qsizetype chosen = qsizetype((v & mb::DefaultButtonMask) / mb::DefaultButtonStep) + 1;
    // A Help button is no answer of MsgBox, but it takes a place in the row and can be the
    // default.
    const qsizetype shown = answersOf(*meaning->buttons).size() + (meaning->help ? 1 : 0);
    if (chosen <= shown)
        return;
    QString name;
    // The search finds a name here: had the default-button value none, meaning->odd would not have
    // been empty.
    for (const StyleConstant &c : styleConstants())
        if (c.field == StyleField::DefaultButton && c.value == (v & mb::DefaultButtonMask))
            name = QLatin1StringView(c.name);
    out.append({ ruleId(DefaultBeyondButtons),
        QStringLiteral("%1 on a box of %2 button%3 (%4%5): there is no button %6, so the first one is the default")
            .arg(name, numberInWords(shown), shown == 1 ? QString() : u"s"_s, buttonsInWords(*meaning->buttons),
                meaning->help ? u" and Help"_s : QString())
            .arg(chosen),
        call.arguments[1].value_or(Span { call.offset, call.offset }) });
}

// Needs the prompt's value, so a prompt known only at run time is passed over. The length is in
// UTF-16 units, and a prompt of exactly 1,024 is still accepted.
void promptTooLong(const MsgBoxCall &call, QList<Finding> &out)
{
    constexpr qsizetype kShown = 1024;
    if (!call.prompt.value || call.prompt.value->size() <= kShown)
        return;
    // The locale is fixed so that the number has a comma, like the 1,024 in the text, whatever the
    // system's settings.
    out.append({ ruleId(PromptTooLong),
        QStringLiteral("the prompt is %1 characters long, and the box shows only the first 1,024")
            .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(call.prompt.value->size())),
        call.arguments[0].value_or(Span { call.offset, call.offset }) });
}

// Looks through the string literals of all arguments for two things at once: characters that
// cannot be seen, and characters that would not survive the reading of the file. A literal gives
// at most one finding of each kind, on the whole literal.
void literals(const Code &code, const MsgBoxCall &call, const RuleContext &context, QList<Finding> &out)
{
    // The code pages of UTF-8 and of UTF-16 in both byte orders. In such a file any character
    // outside ASCII counts unless the context says it is read as Unicode; in another code page
    // only one that canEncode refuses counts, and only if the text was decoded from a different
    // page.
    const bool unicode = context.codePage == 65001 || context.codePage == 1200 || context.codePage == 1201;
    QList<Finding> hidden, foreign;
    for (const std::optional<Span> &argument : call.arguments) {
        if (!argument)
            continue;
        forTokens(code, *argument, [&](const Lexer &lexer, const Token &t) {
            if (t.kind != TokenKind::Text)
                return;
            const QString text = lexer.literal(t);
            QStringList hiddenOnes, outside;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                // A hidden character is reported as hidden only; the continue keeps it out of the
                // second list, although it is outside ASCII too.
                if (writtenAsChrW(c)) {
                    const QString one = QStringLiteral("%1 (%2)").arg(codePoint(c), hiddenKind(c));
                    if (!hiddenOnes.contains(one))
                        hiddenOnes << one;
                    continue;
                }
                if (c < 0x80)
                    continue;
                // A surrogate pair is taken as one character, because half of it could be neither
                // encoded nor shown in the message. A surrogate on its own counts as one unit.
                qsizetype width
                    = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
                const QString character = text.mid(i, width);
                // The loop adds the other 1, so a pair is passed over whole.
                i += width - 1;
                if (outside.contains(character))
                    continue;
                // Text read in the code page fits it: only Unicode is looked into.
                if (unicode ? !context.unicodeRead
                            : context.decodedFrom != context.codePage && !canEncode(character, context.codePage))
                    outside << character;
            }
            const Span span { t.start, t.end };
            if (!hiddenOnes.isEmpty())
                hidden.append({ ruleId(HiddenCharacter),
                    QStringLiteral("the text %1 holds %2 raw, which no editor shows and the box does: write it as "
                                   "ChrW outside the quotes")
                        .arg(quotedLiteral(text), hiddenOnes.join(u", "_s)),
                    span });
            if (!outside.isEmpty()) {
                // Up to five characters are all listed. Six become the first four "and 2 more", so
                // the rest is never a single one.
                const QString characters = outside.size() <= 5
                    ? outside.join(u", "_s)
                    : QStringLiteral("%1 and %2 more").arg(outside.first(4).join(u", "_s)).arg(outside.size() - 4);
                QString message = unicode
                    ? QStringLiteral(
                        "the text %1 holds %2 outside ASCII, which the VB editors and the script "
                        "hosts, reading this %3 file in the system's code page, turn into other characters")
                          .arg(quotedLiteral(text), characters, codePageName(context.codePage))
                    : QStringLiteral("the text %1 holds %2, which %3, the code page the VB editor reads this file "
                                     "in, cannot hold: the box shows ?")
                          .arg(quotedLiteral(text), characters, codePageName(context.codePage));
                foreign.append({ ruleId(NonAsciiText), message, span });
            }
        });
    }
    // Kept in two lists until here, so that the findings of one rule stand together even when
    // several literals have both.
    out << hidden << foreign;
}

// Counts the numbers that stand in Buttons as styles, and reports the argument as a whole if there
// are any.
void magicNumber(
    const Code &code, const MsgBoxCall &call, const std::optional<ButtonsMeaning> &meaning, QList<Finding> &out)
{
    if (!call.arguments[1])
        return;
    // The numbers Buttons is made of; those inside a function's arguments (IIf(n > 0, …)) are the
    // function's.
    int tokens = 0, numbers = 0;
    // zero is about the last number counted, and matters only when that number is the whole
    // argument. afterName tells whether the token before was a name, which makes an opening
    // parenthesis that of a call.
    bool zero = false, afterName = false;
    QList<bool> opened; // for each open parenthesis, whether it holds a function's arguments
    qsizetype inFunction = 0;
    forTokens(code, *call.arguments[1], [&](const Lexer &lexer, const Token &t) {
        ++tokens;
        const bool symbol = t.kind == TokenKind::Symbol;
        // In IIf(n > 0, 4, 3) + 32 the parenthesis follows a name, so inFunction is 1 and the 0, 4
        // and 3 are passed over; the closing one brings it back to 0, and 32 counts. In (4 + 32)
        // the parenthesis only groups, and both numbers count.
        if (symbol && lexer.text(t) == u"(") {
            opened.append(afterName);
            inFunction += afterName ? 1 : 0;
        } else if (symbol && lexer.text(t) == u")" && !opened.isEmpty()) {
            // The stack says which kind of parenthesis is being closed, so a grouping one inside a
            // call does not end the call's arguments.
            inFunction -= opened.takeLast() ? 1 : 0;
        } else if (t.kind == TokenKind::Number && inFunction == 0) {
            ++numbers;
            zero = t.whole && *t.whole == 0;
        }
        // Set last, because the test for a parenthesis above needs the token before this one.
        afterName = t.kind == TokenKind::Name;
    });
    // A lone 0 is let through. In 0 + 4 it is not alone, and the argument is reported.
    if (numbers == 0 || (tokens == 1 && zero))
        return;
    const Span span = *call.arguments[1];
    const QString written = Lexer(code).spanText(span.start, span.end);
    QString message = QStringLiteral("Buttons is written as %1").arg(written);
    // Constants are suggested only when they stand for the whole value, as "vbQuestion + vbYesNo"
    // does for 36. With an unnamed part or an undefined name in it the message stays general.
    if (meaning && meaning->odd.isEmpty() && call.undefinedConstants.isEmpty())
        message += QStringLiteral(": %1 says what the box shows").arg(constantsOf(*meaning));
    else
        message += u": VBA's constants would say what the box shows"_s;
    out.append({ ruleId(MagicNumber), message, span });
}

} // namespace

// A view of the static table, valid as long as the program runs.
std::span<const Rule> rules() { return kRules; }

// The text must be the one the call was read from, since the call's spans are offsets into it. A
// call that could not be read gives no findings.
QList<Finding> findingsOf(const MsgBoxCall &call, QStringView text, const RuleContext &context)
{
    QList<Finding> out;
    if (!call.error.isEmpty())
        return out;
    const Code code(text);
    std::optional<ButtonsMeaning> meaning;
    if (call.buttons.value)
        meaning = meaningOf(*call.buttons.value);
    answerNeverReturned(call, meaning, out);
    answerAsStyle(code, call, meaning, out);
    unknownConstants(code, call, context, out);
    noSuchIcon(code, call, meaning, out);
    defaultBeyondButtons(call, meaning, out);
    promptTooLong(call, out);
    literals(code, call, context, out);
    magicNumber(code, call, meaning, out);
    return out;
}

// One entry for each span, spelled as in the code and in the call's order, repeats included. The
// code has to be the text the spans were taken from.
QStringList undefinedNames(const MsgBoxCall &call, QStringView code)
{
    QStringList names;
    for (const Span &s : call.undefinedConstants)
        names << code.sliced(s.start, s.end - s.start).toString();
    return names;
}

namespace {

// Decides where a name ends, for whole-word matches; letters outside ASCII count as part of a
// name.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Whether the name at [at, end) of the code is declared there: after Const, Dim, Public, Private,
// Global, Static or Friend at the start of its line, or first on its line before =, As or the line's
// end (an Enum member, an assignment).
bool declaredAt(QStringView code, qsizetype at, qsizetype end)
{
    static const QLatin1StringView kDeclaring[]
        = { "Const"_L1, "Dim"_L1, "Public"_L1, "Private"_L1, "Global"_L1, "Static"_L1, "Friend"_L1 };
    // Goes back to the line end before the name, be it CR or LF, so that before holds only what
    // precedes the name on its own line.
    qsizetype lineStart = at;
    while (lineStart > 0 && code[lineStart - 1] != u'\n' && code[lineStart - 1] != u'\r')
        --lineStart;
    const QStringView before = code.sliced(lineStart, at - lineStart).trimmed();
    if (before.isEmpty()) {
        qsizetype lineEnd = end;
        while (lineEnd < code.size() && code[lineEnd] != u'\n' && code[lineEnd] != u'\r')
            ++lineEnd;
        const QStringView after = code.sliced(end, lineEnd - end).trimmed();
        // "As " is matched with its blank, so that a longer word beginning with As does not pass
        // for it.
        return after.isEmpty() || after.startsWith(u'=') || after.startsWith(u"As "_s, Qt::CaseInsensitive);
    }
    // After a parenthesis the name is likely a parameter or an argument, as in Public Sub
    // Show(vbMine; after a colon it belongs to another statement. The word at the start of the
    // line then says nothing about it.
    if (before.contains(u'(') || before.contains(u':') || before.contains(u"msgbox"_s, Qt::CaseInsensitive))
        return false;
    // Only the line's first word is compared, so in Dim a, vbMine the second name counts as
    // declared too.
    const qsizetype blank = before.indexOf(u' ');
    const QStringView first = before.left(blank < 0 ? before.size() : blank);
    for (QLatin1StringView keyword : kDeclaring)
        if (first.compare(keyword, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Tries each place where the name occurs, without regard to case, until one of them is a
// declaration.
bool declaresName(QStringView code, QStringView name)
{
    for (qsizetype at = code.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = code.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + name.size();
        // Part of a longer name is no match: vbMine does not count inside vbMineToo.
        if ((at > 0 && isWordChar(code[at - 1])) || (end < code.size() && isWordChar(code[end])))
            continue;
        if (declaredAt(code, at, end))
            return true;
    }
    return false;
}

// Collects the names beginning with vb that the code declares, each once and in lower case, the
// form in which unknownConstants looks names up.
QStringList declaredVbNames(QStringView code)
{
    // Line by line, looked into only where a line begins with a vb… name or a declaring word.
    static const QLatin1StringView kDeclaring[]
        = { "Const"_L1, "Dim"_L1, "Public"_L1, "Private"_L1, "Global"_L1, "Static"_L1, "Friend"_L1 };
    QStringList names;
    // Takes an offset into the whole code, not into the line, because declaredAt looks at the text
    // on both sides of the name. The first two characters are known to be vb, so the search for
    // the end starts after them.
    const auto take = [&](qsizetype at) {
        qsizetype end = at + 2;
        while (end < code.size() && isWordChar(code[end]))
            ++end;
        if (!declaredAt(code, at, end))
            return;
        const QString name = code.sliced(at, end - at).toString().toLower();
        if (!names.contains(name))
            names << name;
    };
    for (qsizetype start = 0; start < code.size();) {
        qsizetype end = code.indexOf(u'\n', start);
        if (end < 0)
            end = code.size();
        qsizetype first = start;
        while (first < end && (code[first] == u' ' || code[first] == u'\t'))
            ++first;
        const QStringView line = code.sliced(first, end - first);
        // Setting bit 0x20 makes an ASCII letter lower case. The two letters are only a quick
        // sieve that spares most lines the full comparison; a word added to kDeclaring needs its
        // first two letters in the test below as well.
        const auto first2 = [&line](char16_t a, char16_t b) {
            return line.size() >= 2 && (line[0].unicode() | 0x20) == a && (line[1].unicode() | 0x20) == b;
        };
        if (first2(u'v', u'b')) {
            take(first);
        } else if (first2(u'c', u'o') || first2(u'd', u'i') || first2(u'p', u'u') || first2(u'p', u'r')
            || first2(u'g', u'l') || first2(u's', u't') || first2(u'f', u'r')) {
            const qsizetype blank = line.indexOf(u' ');
            const QStringView word = line.left(blank < 0 ? line.size() : blank);
            bool declaring = false;
            for (QLatin1StringView keyword : kDeclaring)
                declaring = declaring || word.compare(keyword, Qt::CaseInsensitive) == 0;
            // One line can declare several names, as Dim vbOne, vbTwo does, so every vb that does
            // not continue a word is tried. A line without a declaring word starts at -1 and skips
            // the loop.
            for (qsizetype at = declaring ? line.indexOf(u"vb"_s, 0, Qt::CaseInsensitive) : -1; at >= 0;
                 at = line.indexOf(u"vb"_s, at + 2, Qt::CaseInsensitive))
                if (at == 0 || !isWordChar(line[at - 1]))
                    take(first + at);
        }
        // Moves past the LF; on the last line end is the text's size, so this ends the loop.
        start = end + 1;
    }
    return names;
}

namespace {

// Whether a script host's file says it is in Unicode, as the hosts read it: the XML declaration
// of a .wsf (<?xml version="1.0" encoding="utf-8"?>), the charset of an .hta's page.
bool declaresUnicode(QStringView text)
{
    // Compiled once and kept. The quote before the encoding's name is optional, and the match is
    // made without regard to case.
    static const QRegularExpression declared(
        uR"((<\?xml[^>]*encoding\s*=\s*["']?|<meta[^>]*charset\s*=\s*["']?)utf-(8|16))"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Only the first 4,096 characters are searched, so a declaration further down does not count.
    return declared.match(text.left(4096).toString()).hasMatch();
}

} // namespace

// Three cases are read as Unicode: a .vb file whatever its encoding, a UTF-16 file that is a
// script or ends in .vbs, and a script whose own text declares UTF-8 or UTF-16. A UTF-8 .vbs file
// without such a declaration is not among them.
bool unicodeReadWhereItRuns(QStringView fileName, const SourceText &source, SourceKind kind)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name without a dot has an empty suffix, and then only the kind and the text can decide.
    const QStringView suffix = dot < 0 ? QStringView() : fileName.sliced(dot + 1);
    const bool utf16 = source.codePage == 1200 || source.codePage == 1201;
    return suffix.compare(u"vb", Qt::CaseInsensitive) == 0
        || (utf16 && (kind == SourceKind::Script || suffix.compare(u"vbs", Qt::CaseInsensitive) == 0))
        || (kind == SourceKind::Script && declaresUnicode(source.text));
}

} // namespace tarnwell
