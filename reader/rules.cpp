/*
 * Checks one MsgBox call that has been read and lists what is wrong with it. findingsOf works out
 * the meaning of a known Buttons value once, then runs the checks of the kRules table in table
 * order, each appending to the same list; a check that lacks the value it needs returns without a
 * finding. The same table gives the help text and the rules page. Rows with a null check are
 * described here but find nothing through findingsOf. The last functions look at a whole module:
 * which names it declares, and whether its file is read as Unicode where it runs.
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

// Each value is the index of the rule's id in kIds, so a new rule takes the same position in both
// lists and needs a row in kRules as well.
enum RuleIndex {
    UnreadableCall,
    AnswerNeverReturned,
    AnswerAsStyle,
    UnknownConstant,
    NoSuchIcon,
    DefaultBeyondButtons,
    PromptTooLong,
    HiddenCharacter,
    NonAsciiText,
    MagicNumber,
    FileEncoding,
    UnusedIgnore,
};

constexpr const char *kIds[] = { "unreadable-call", "answer-never-returned", "answer-as-style", "unknown-constant",
    "no-such-icon", "default-beyond-buttons", "prompt-too-long", "hidden-character", "non-ascii-text", "magic-number",
    "file-encoding", "unused-ignore" };

QString ruleId(RuleIndex rule) { return QLatin1StringView(kIds[std::size_t(rule)]); }

// The words complete "the box shows ...". There is no default case: a value outside the
// enumeration would reach Q_UNREACHABLE, which is undefined behaviour, so the callers first make
// sure that the meaning has a button set.
QString buttonsInWords(ButtonSet set)
{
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
    // Four is enough for a box, which has at most three buttons and Help; 5 would be written "5".
    static const char *const kWords[] = { "no", "one", "two", "three", "four" };
    return n >= 0 && n < 5 ? QLatin1StringView(kWords[n]) : QString::number(n);
}

// Each token of a span of the code, with the lexer that read it.
template <class Each> void forTokens(const Code &code, Span span, Each each)
{
    // A token belongs to the span when it starts before the span's end. An Error token ends the
    // walk silently, so a caller sees just the tokens before it.
    Lexer lexer(code, span.start);
    for (;;) {
        const Token t = lexer.next();
        if (t.kind == TokenKind::End || t.kind == TokenKind::Error || t.start >= span.end)
            return;
        each(lexer, t);
    }
}

// A literal's text quoted in a message: short, on one line, its hidden characters named.
QString quotedLiteral(const QString &text)
{
    constexpr qsizetype kLongest = 40;
    QString shown = namedInvisibles(text);
    // CR LF goes first: replaced one by one, its two characters would leave two blanks.
    shown.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    // The ellipsis takes the place of one character, so a text of 41 is shown as 39 and the
    // ellipsis, 40 in all.
    if (shown.size() > kLongest)
        shown = shown.left(kLongest - 1) + u'\u2026';
    return u'"' + shown + u'"';
}

// Four digits at least, padded with zeros: 0x85 becomes U+0085 and 0x202E becomes U+202E. The
// digits are formatted in lower case, hence toUpper.
QString codePoint(char32_t c) { return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper(); }

// Names the group of a character that writtenAsChrW has already picked. Whatever falls in none of
// the ranges is called a bidi control, so a new kind of character there needs a range of its own
// here.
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
    return u"a bidi control"_s;
}

// Tests each answer the code compares with against the answers the button set can give. A box with
// vbOKOnly, compared with vbYes, gives a finding, placed at the compared answer and not at
// Buttons. An unknown or odd Buttons value gives none, since the buttons shown are then not
// certain.
void answerNeverReturned(const RuleInput &in, QList<Finding> &out)
{
    const MsgBoxCall &call = in.call;
    const std::optional<ButtonsMeaning> &meaning = in.meaning;
    if (!meaning || !meaning->buttons || !meaning->odd.isEmpty())
        return;
    const QList<MessageBoxResult> answers = answersOf(*meaning->buttons);
    for (const ComparedAnswer &c : call.comparedAnswers) {
        if (answers.contains(MessageBoxResult(c.answer)))
            continue;
        out.append({ ruleId(AnswerNeverReturned),
            QStringLiteral("the box shows %1, so MsgBox never returns %2")
                .arg(buttonsInWords(*meaning->buttons), answerConstant(MessageBoxResult(c.answer))),
            c.at, {}, {} });
    }
}

// Gathers the names of the Buttons argument into dotted chains and asks answerNamed about each
// chain as it closes. A finding covers the whole chain, qualifiers included, and an argument with
// two answers gives two findings.
void answerAsStyle(const RuleInput &in, QList<Finding> &out)
{
    const Code &code = in.code;
    const MsgBoxCall &call = in.call;
    const std::optional<ButtonsMeaning> &meaning = in.meaning;
    if (!call.arguments[1])
        return;
    // A name and the names it is qualified with (VbMsgBoxResult.vbOK) read as one.
    qsizetype chainStart = -1, chainEnd = -1;
    bool afterDot = false;
    // Ends the chain being gathered, if there is one, and reports it when it names an answer. It
    // may be called with no chain open.
    const auto close = [&] {
        if (chainStart < 0)
            return;
        const Span span { chainStart, chainEnd };
        const QStringView written = code.text().sliced(span.start, span.end - span.start);
        // Cleared before the returns below, so that the next name starts a new chain whatever this
        // one turns out to be; the span above has already been copied.
        chainStart = -1;
        const int answer = answerNamed(written);
        if (!answer)
            return;
        // The answer's number is looked up among the button sets: vbOK is 1, which as a set is
        // vbOKCancel. It stays empty when no set has the number.
        QString value;
        for (const StyleConstant &c : styleConstants())
            if (c.field == StyleField::Set && c.value == std::uint32_t(answer))
                value = QStringLiteral("%1, the value of %2").arg(answer).arg(QLatin1StringView(c.name));
        // Win32 has a set 6 that VBA does not name (MB_CANCELTRYCONTINUE).
        if (value.isEmpty())
            value = answer == 6 ? u"6, a button set VBA does not name: Windows shows Cancel, Try Again and Continue"_s
                                : QStringLiteral("%1, a button set VBA does not name").arg(answer);
        QString message = QStringLiteral("%1 is an answer, not a style: it counts as %2").arg(written, value);
        // What the box shows is added only when the whole value is known and has nothing odd in
        // it.
        if (meaning && meaning->buttons && meaning->odd.isEmpty())
            message += QStringLiteral(", so the box shows %1").arg(buttonsInWords(*meaning->buttons));
        // As a style vbOK is OK and Cancel, so this one answer brings in a Cancel button.
        if (answer == int(MessageBoxResult::Ok))
            message += u", a Cancel button the prompt may not mention"_s;
        out.append({ ruleId(AnswerAsStyle), message, span, {}, {} });
    };
    // In VbMsgBoxResult.vbOK the first name opens a chain, the dot sets afterDot and the second
    // name extends the chain. In vbYes + vbOK the plus closes the first chain, and the second name
    // opens another.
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
    // A chain at the very end of the argument has no token after it to close it.
    close();
}

// Reports each name the reader found no value for, unless the module or its project context
// declares it. In VB6 a name from the runtime's other constants gets a message with its real value
// instead of the one about an empty variable.
void unknownConstants(const RuleInput &in, QList<Finding> &out)
{
    const Code &code = in.code;
    const MsgBoxCall &call = in.call;
    const RuleContext &context = in.context;
    for (const Span &s : call.undefinedConstants) {
        const QString name = code.text().sliced(s.start, s.end - s.start).toString();
        // The lookup is in lower case, so context.declared must hold lower-case names, as
        // declaredVbNames returns them.
        if (context.declared.contains(name.toLower()))
            continue;
        // VB6's runtime has constants VBA lacks: they compile there, and mean something else.
        if (const Vb6Constant *vb6 = context.vb6 ? findVb6Constant(name) : nullptr) {
            out.append({ ruleId(UnknownConstant),
                name + u" is a VB6 constant for something else than MsgBox ("_s + QLatin1StringView(vb6->group)
                    + u", "_s + QString::number(vb6->value) + u"): the box takes its value, "_s
                    + QString::number(vb6->value),
                s, {}, {} });
            continue;
        }
        out.append({ ruleId(UnknownConstant),
            QStringLiteral("%1 is no VBA constant: with Option Explicit this does not compile, without it it is an "
                           "empty variable, 0")
                .arg(name),
            s, {}, {} });
    }
}

// Has two sources: the notes made while the call was read, and the odd parts of the value's
// meaning. One call can give several findings, and all of them point at the whole Buttons
// argument.
void noSuchIcon(const RuleInput &in, QList<Finding> &out)
{
    const Code &code = in.code;
    const MsgBoxCall &call = in.call;
    const std::optional<ButtonsMeaning> &meaning = in.meaning;
    if (!meaning)
        return;
    // Without a Buttons argument the finding gets an empty span at the start of the call, so that
    // it still has a place.
    const Span buttons = call.arguments[1].value_or(Span { call.offset, call.offset });
    // The reader's notes are of two kinds: answers used as styles (the rule before this one says
    // those) and icons added up.
    static const QStringList answerNotes = [] {
        // Notes are told apart by their full text, so these must come from answerNote too; a
        // wording made elsewhere would be reported here a second time. The list is built once, for
        // the answers vbOK to vbNo, 1 to 7.
        QStringList notes;
        for (int a = int(MessageBoxResult::Ok); a <= int(MessageBoxResult::No); ++a)
            notes << answerNote(a);
        return notes;
    }();
    for (const QString &note : call.notes)
        if (!answerNotes.contains(note))
            out.append({ ruleId(NoSuchIcon), note, buttons, {}, {} });
    if (meaning->odd.isEmpty())
        return;
    QString written = Lexer(code).spanText(buttons.start, buttons.end);
    // A plain number is not said twice: 80 gives "Buttons is 80", while vbCritical + vbInformation
    // gives "Buttons vbCritical + vbInformation is 80".
    written = written == QString::number(*call.buttons.value) ? QString() : written + u' ';
    // vbExclamation & vbYesNoCancel is "48" & "3", 483.
    bool joined = false;
    // The lexer takes &H10 as one Number token, so a hexadecimal value does not count as a join.
    forTokens(code, buttons, [&joined](const Lexer &lexer, const Token &t) {
        joined = joined || (t.kind == TokenKind::Symbol && lexer.text(t) == u"&");
    });
    for (const QString &odd : meaning->odd)
        out.append({ ruleId(NoSuchIcon),
            QStringLiteral("Buttons %1is %2: %3%4")
                .arg(written)
                .arg(*call.buttons.value)
                .arg(odd, joined ? u" (& joins the numbers as text, where + adds them)"_s : QString()),
            buttons, {}, {} });
}

// Compares the position of the default button with the number of buttons. vbYesNo +
// vbDefaultButton3 is 516: the default button field holds 512, two steps, so button 3 is chosen on
// a box of 2.
void defaultBeyondButtons(const RuleInput &in, QList<Finding> &out)
{
    const MsgBoxCall &call = in.call;
    const std::optional<ButtonsMeaning> &meaning = in.meaning;
    if (!meaning || !meaning->buttons || !meaning->odd.isEmpty())
        return;
    const std::uint32_t v = std::uint32_t(*call.buttons.value);
    // The field counts from zero, where vbDefaultButton1 is 0, hence the 1 added.
    const qsizetype chosen = qsizetype((v & mb::DefaultButtonMask) / mb::DefaultButtonStep) + 1;
    // Help counts as one more button after those of the set, so vbDefaultButton3 is in range on a
    // Yes and No box with Help.
    const qsizetype shown = answersOf(*meaning->buttons).size() + (meaning->help ? 1 : 0);
    if (chosen <= shown)
        return;
    QString name;
    for (const StyleConstant &c : styleConstants())
        if (c.field == StyleField::DefaultButton && c.value == (v & mb::DefaultButtonMask))
            name = QLatin1StringView(c.name);
    out.append({ ruleId(DefaultBeyondButtons),
        QStringLiteral("%1 on a box of %2 button%3 (%4%5): there is no button %6, so the first one is the default")
            .arg(name, numberInWords(shown), shown == 1 ? QString() : u"s"_s, buttonsInWords(*meaning->buttons),
                meaning->help ? u" and Help"_s : QString())
            .arg(chosen),
        call.arguments[1].value_or(Span { call.offset, call.offset }), {}, {} });
}

// The length is counted in UTF-16 units, so a character outside the basic plane counts as two. A
// prompt of exactly 1,024 passes, and one known only when the program runs is not judged.
void promptTooLong(const RuleInput &in, QList<Finding> &out)
{
    const MsgBoxCall &call = in.call;
    constexpr qsizetype kShown = 1024;
    if (!call.prompt.value || call.prompt.value->size() <= kShown)
        return;
    out.append({ ruleId(PromptTooLong),
        QStringLiteral("the prompt is %1 characters long, and the box shows only the first 1,024")
            .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(call.prompt.value->size())),
        call.arguments[0].value_or(Span { call.offset, call.offset }), {}, {} });
}

bool beyondAscii(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7E; });
}

// Whether a token binds more tightly than &, so that a literal next to it that becomes a chain of
// & must be put in parentheses to keep its meaning: "a" + 1 is not ("a" & "b") + 1 unparenthesised.
bool bindsTighter(const Lexer &lexer, const Token &t)
{
    // Mod is the one operator written as a word that binds more tightly than &; And, Or, Not and
    // Xor bind more loosely, as the comparisons do.
    if (t.kind == TokenKind::Name)
        return isName(lexer.text(t), "Mod"_L1);
    return isSymbol(t, u'+') || isSymbol(t, u'-') || isSymbol(t, u'*') || isSymbol(t, u'/') || isSymbol(t, u'\\')
        || isSymbol(t, u'^');
}

// The fix of a literal: the text written with ChrW outside the quotes, as the spelling asks. It
// proves itself on its own, as the prompt of a call: where the call's prompt is known only when the
// program runs (BPrintF("…", n)), the read back of the call cannot.
void literalFix(const Lexer &lexer, const QList<Token> &tokens, qsizetype at, Spelling spelling, Finding &finding)
{
    const Token &t = tokens[at];
    const QString literal = lexer.literal(t);
    QString expression = textExpression(literal, u"\"", spelling);
    // The new expression is read as the prompt of a small call and must give the literal's text
    // back. A prompt that cannot be worked out compares unequal too, so either way the finding is
    // marked unfixable and gets no fix.
    if (readMsgBoxCall(u"MsgBox "_s + expression).prompt.value != literal) {
        finding.unfixable
            = u"not mended: %1 written with ChrW reads back as another text"_s.arg(lexer.spanText(t.start, t.end));
        return;
    }
    // Parentheses are needed only for a chain beside a tighter operator: a text split in two
    // before + 1 becomes ("a" & ChrW(8238) & "b") + 1. A literal whose own text holds " & " may
    // get them without need, which changes nothing.
    if (expression.contains(u" & "_s)
        && ((at > 0 && bindsTighter(lexer, tokens[at - 1]))
            || (at + 1 < tokens.size() && bindsTighter(lexer, tokens[at + 1]))))
        expression = u'(' + expression + u')';
    finding.fix = { { t.start, t.end, expression } };
}

// The string literals of the call's arguments: hidden characters inside them, and characters that
// the code page the file is edited in cannot hold.
void literals(const RuleInput &in, bool hiddenOnes, QList<Finding> &out)
{
    const RuleContext &context = in.context;
    // UTF-8 and the two byte orders of UTF-16. In these each character fits the file, so the
    // question below is whether the text is read as Unicode where it runs; in another code page it
    // is whether that page can encode the character.
    const bool unicode = context.codePage == 65001 || context.codePage == 1200 || context.codePage == 1201;
    for (const std::optional<Span> &argument : in.call.arguments) {
        if (!argument)
            continue;
        Lexer lexer(in.code, argument->start);
        // All tokens of the argument are gathered before any is judged, because literalFix looks
        // at the neighbours on both sides. They stop at the argument's end, so a token of the next
        // argument is no neighbour.
        QList<Token> tokens;
        for (Token t = lexer.next(); t.kind != TokenKind::End && t.kind != TokenKind::Error && t.start < argument->end;
             t = lexer.next())
            tokens.append(t);
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            const Token &t = tokens[k];
            if (t.kind != TokenKind::Text)
                continue;
            const QString text = lexer.literal(t);
            // Each distinct character is named once for a literal, however often it occurs in it.
            QStringList hidden, outside;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                // A hidden character is passed over in both modes here, so the non-ASCII rule does
                // not report it again.
                if (writtenAsChrW(c)) {
                    const QString one = codePoint(c) + u" ("_s + hiddenKind(c) + u')';
                    if (!hidden.contains(one))
                        hidden << one;
                    continue;
                }
                if (c < 0x80 || hiddenOnes)
                    continue;
                // A surrogate pair is one character to the reader and to the code page, so its two
                // units are taken together and i moves past the second. An unpaired surrogate is
                // taken alone.
                qsizetype width
                    = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
                const QString character = text.mid(i, width);
                i += width - 1;
                if (outside.contains(character))
                    continue;
                // Text read in the code page fits it: only Unicode is looked into.
                if (unicode ? !context.unicodeRead
                            : context.decodedFrom != context.codePage && !canEncode(character, context.codePage))
                    outside << character;
            }
            const Span span { t.start, t.end };
            if (hiddenOnes && !hidden.isEmpty()) {
                Finding f { ruleId(HiddenCharacter),
                    QStringLiteral("the text %1 holds %2 raw, which no editor shows and the box does: write it as "
                                   "ChrW outside the quotes")
                        .arg(quotedLiteral(text), hidden.join(u", "_s)),
                    span, {}, {} };
                literalFix(lexer, tokens, k, Spelling::AsTyped, f);
                out.append(f);
            }
            if (!hiddenOnes && !outside.isEmpty()) {
                // Up to five characters are listed in full. From six on, four are listed and the
                // rest counted, so six give "and 2 more" and the count is never 1.
                const QString characters = outside.size() <= 5
                    ? outside.join(u", "_s)
                    : outside.first(4).join(u", "_s) + u" and "_s + QString::number(outside.size() - 4) + u" more"_s;
                const QString message = unicode
                    ? QStringLiteral(
                        "the text %1 holds %2 outside ASCII, which the VB editors and the script "
                        "hosts, reading this %3 file in the system's code page, turn into other characters")
                          .arg(quotedLiteral(text), characters, codePageName(context.codePage))
                    : QStringLiteral("the text %1 holds %2, which %3, the code page the VB editor reads this file "
                                     "in, cannot hold: the box shows ?")
                          .arg(quotedLiteral(text), characters, codePageName(context.codePage));
                Finding f { ruleId(NonAsciiText), message, span, {}, {} };
                if (beyondAscii(text))
                    literalFix(lexer, tokens, k, Spelling::AsciiChrW, f);
                out.append(f);
            }
        }
    }
}

// The two rules go over the same literals in separate passes, so each can be switched on alone and
// keeps its place in the table. A literal with both faults gets two findings.
void hiddenCharacter(const RuleInput &in, QList<Finding> &out) { literals(in, true, out); }
void nonAsciiText(const RuleInput &in, QList<Finding> &out) { literals(in, false, out); }

std::optional<std::uint32_t> constantValue(QStringView name)
{
    for (const StyleConstant &c : styleConstants())
        if (name == QLatin1StringView(c.name))
            return c.value;
    return std::nullopt;
}

// The Buttons value in the constants people write, where constants say all of it.
std::optional<QString> buttonsInConstants(std::int64_t value, QString *why)
{
    // Takes the value apart with meaningOf and adds the parts up again as a proof. 36 gives
    // vbQuestion, vbYesNo, vbDefaultButton1 and vbApplicationModal: 32 + 4 + 0 + 0 is 36, and the
    // answer is "vbQuestion + vbYesNo". Where no value is returned, why has been set.
    const ButtonsMeaning meaning = meaningOf(value);
    if (!meaning.odd.isEmpty()) {
        *why = meaning.odd.join(u"; "_s);
        return std::nullopt;
    }
    std::int64_t sum = 0;
    for (const QString &part : meaning.parts) {
        const std::optional<std::uint32_t> v = constantValue(part);
        if (!v) {
            *why = part + u" is no VBA constant"_s;
            return std::nullopt;
        }
        sum += *v;
    }
    // A bit that no part accounts for shows up as a difference here, and rewriting the argument
    // would then change the box.
    if (sum != value) {
        *why = u"no VBA constants add up to "_s + QString::number(value);
        return std::nullopt;
    }
    return constantsOf(meaning);
}

// Buttons written with VBA's constants, the defaults left out (a lone 0 says what vbOKOnly says,
// and is how most code writes it).
void magicNumberFix(const RuleInput &in, Span buttons, Finding &finding)
{
    const MsgBoxCall &call = in.call;
    // Holds a reason whenever constants ends up empty: the value is unknown, a name in it is
    // undefined, or the constants do not say all of it. The order matters, as the value may only
    // be read once it is known.
    QString why;
    std::optional<QString> constants;
    if (!call.buttons.known()) {
        why = call.buttons.unknown;
    } else if (!call.undefinedConstants.isEmpty()) {
        // Only the first such name is given as the reason. The value counts it as 0, so writing
        // constants for that value would make a likely mistake permanent.
        const Span name = call.undefinedConstants.first();
        why = in.code.text().sliced(name.start, name.end - name.start).toString()
            + u" is no VBA constant, and what was meant is not knowable"_s;
    } else {
        constants = buttonsInConstants(*call.buttons.value, &why);
    }
    // Zero keeps its finding but gets neither a fix nor a reason. An unknown value does not
    // compare equal to 0 and goes on to be marked unfixable.
    if (call.buttons.value == 0)
        return;
    if (!constants)
        finding.unfixable = u"not mended: "_s + why;
    else if (in.code.text().sliced(buttons.start, buttons.end - buttons.start) != *constants)
        finding.fix = { { buttons.start, buttons.end, *constants } };
}

// Looks at two places: answers compared as numbers, one finding for each, and then the Buttons
// argument, at most one finding for the whole of it. The first is done even when the call has no
// Buttons.
void magicNumber(const RuleInput &in, QList<Finding> &out)
{
    const Code &code = in.code;
    const MsgBoxCall &call = in.call;
    const std::optional<ButtonsMeaning> &meaning = in.meaning;
    // An answer compared as a number: 6 is vbYes.
    for (const ComparedAnswer &c : call.comparedAnswers) {
        if (!c.asNumber)
            continue;
        const QString constant = answerConstant(MessageBoxResult(c.answer));
        const QString written = code.text().sliced(c.at.start, c.at.end - c.at.start).toString();
        // This fix needs no proof by reading back: it replaces just the number, 6 for example,
        // with the constant of the same answer, vbYes.
        out.append({ ruleId(MagicNumber),
            u"the answer is compared with "_s + written + u": "_s + constant + u" says which button it is"_s, c.at,
            { { c.at.start, c.at.end, constant } }, {} });
    }
    if (!call.arguments[1])
        return;
    // The numbers Buttons is made of; those inside a function's arguments (IIf(n > 0, …)) are the
    // function's.
    int tokens = 0, numbers = 0;
    bool zero = false, afterName = false;
    QList<bool> opened; // for each open parenthesis, whether it holds a function's arguments
    qsizetype inFunction = 0;
    // In IIf(n > 0, 36, 48) the parenthesis follows a name, so inFunction is 1 and no number
    // counts until it closes. In (32 + 4) it follows no name, and both numbers count.
    forTokens(code, *call.arguments[1], [&](const Lexer &lexer, const Token &t) {
        ++tokens;
        const bool symbol = t.kind == TokenKind::Symbol;
        if (symbol && lexer.text(t) == u"(") {
            opened.append(afterName);
            // A count and not a flag, because calls nest. A plain parenthesis inside a call leaves
            // it as it is, so the numbers in there still belong to the function.
            inFunction += afterName ? 1 : 0;
        } else if (symbol && lexer.text(t) == u")" && !opened.isEmpty()) {
            inFunction -= opened.takeLast() ? 1 : 0;
        } else if (t.kind == TokenKind::Number && inFunction == 0) {
            ++numbers;
            // Holds for the last number seen, which is enough: it is used only when the argument
            // is a single token.
            zero = t.whole && *t.whole == 0;
        }
        // Set after the branches above, so that an opening parenthesis sees the token before it
        // and not itself.
        afterName = t.kind == TokenKind::Name;
    });
    // A lone 0 is accepted as it stands, but 0 beside anything else is reported.
    if (numbers == 0 || (tokens == 1 && zero))
        return;
    const Span span = *call.arguments[1];
    const QString written = Lexer(code).spanText(span.start, span.end);
    QString message = QStringLiteral("Buttons is written as %1").arg(written);
    // With an odd value or an undefined name the constants would not say what was meant, so the
    // message stays general.
    if (meaning && meaning->odd.isEmpty() && call.undefinedConstants.isEmpty())
        message += QStringLiteral(": %1 says what the box shows").arg(constantsOf(*meaning));
    else
        message += u": VBA's constants would say what the box shows"_s;
    Finding finding { ruleId(MagicNumber), message, span, {}, {} };
    // The finding is given in any case; this adds a fix or the reason why there is none.
    magicNumberFix(in, span, finding);
    out.append(finding);
}

using Fix = Rule::Fix;

// The rules, each once, in the order findings of one call are given.
constexpr Rule kRules[] = {
    { kIds[UnreadableCall],
        "A MsgBox call that cannot be read: code the VB compilers refuse, or that this reader cannot follow.",
        "What cannot be read cannot be checked: a call left unread is a call whose faults go unreported, and most "
        "such calls do not compile (a curly quote pasted from a document, a string left open).",
        "MsgBox \u201cSaved\u201d, vbInformation", "MsgBox \"Saved\", vbInformation", Fix::None, nullptr },
    { kIds[AnswerNeverReturned],
        "The call's answer is compared with an answer its buttons cannot give, so the comparison never holds.",
        "MsgBox returns only the answers of the buttons its box shows: a test for another one is never true, and "
        "the branch written for it never runs.",
        "If MsgBox(\"Delete the order?\", vbOKOnly) = vbYes Then DeleteOrder",
        "If MsgBox(\"Delete the order?\", vbQuestion + vbYesNo) = vbYes Then DeleteOrder", Fix::None,
        answerNeverReturned },
    { kIds[AnswerAsStyle],
        "An answer constant (vbOK, vbCancel, vbAbort, vbRetry, vbIgnore, vbYes, vbNo) stands in Buttons, where it "
        "counts as a button set.",
        "The answers are numbers too: vbOK is 1, the value of vbOKCancel, and vbYes is 6, a set VBA does not name, "
        "so the box shows other buttons than the ones meant.",
        "MsgBox \"Printed\", vbOK", "MsgBox \"Printed\", vbOKOnly", Fix::None, answerAsStyle },
    { kIds[UnknownConstant],
        "A vb… name in Buttons that VBA does not define: under Option Explicit the code does not compile, without it "
        "the name is an empty variable, 0.",
        "A misspelt or invented constant is no error without Option Explicit: it is a new variable, worth 0, and "
        "the box silently loses the icon or the buttons it was to name.",
        "MsgBox \"The disk is full\", vbAlert", "MsgBox \"The disk is full\", vbExclamation", Fix::None,
        unknownConstants },
    { kIds[NoSuchIcon], "Buttons holds an icon, a button set or bits that no VBA constant names.",
        "Icons are numbers that do not add: vbCritical + vbInformation is 80, which Windows shows as another icon or "
        "none, and & joins numbers as text (vbExclamation & vbYesNo is 484).",
        "MsgBox \"Stopped\", vbCritical + vbInformation", "MsgBox \"Stopped\", vbCritical", Fix::None, noSuchIcon },
    { kIds[DefaultBeyondButtons], "The default button named is beyond the buttons the box shows.",
        "Windows makes the first button the default when the one named is not there, so Enter presses a button "
        "the author did not choose.",
        "MsgBox \"Overwrite the file?\", vbYesNo + vbDefaultButton3",
        "MsgBox \"Overwrite the file?\", vbYesNo + vbDefaultButton2", Fix::None, defaultBeyondButtons },
    { kIds[PromptTooLong], "The prompt is longer than the 1,024 characters the box shows.",
        "The box cuts the prompt after 1,024 characters: the end of the message, often the question, is never "
        "seen.",
        "MsgBox ReportText & String(1100, \"-\")", "a shorter prompt, or a form of the program's own for long texts",
        Fix::None, promptTooLong },
    { kIds[HiddenCharacter],
        "A string literal holds a character that no editor shows: a bidi control, a zero-width or a C1 control "
        "character.",
        "The editor shows the line otherwise than it runs: a right-to-left override reorders the text after it, a "
        "zero-width space splits a word that looks whole.",
        "MsgBox \"Total:<U+202E> 42\"", "MsgBox \"Total:\" & ChrW(8238) & \" 42\"", Fix::Always, hiddenCharacter },
    { kIds[NonAsciiText],
        "A string literal holds characters that the code page the VB editor reads the file in cannot hold.",
        "The VB editors keep a module in the system's ANSI code page: a character that page cannot hold becomes ? "
        "or another character when the module is imported, and the box shows that.",
        "MsgBox \"Ошибка\" ' in a module edited in Windows-1252",
        "MsgBox ChrW(1054) & ChrW(1096) & ChrW(1080) & ChrW(1073) & ChrW(1082) & ChrW(1072)", Fix::WithAscii,
        nonAsciiText },
    { kIds[MagicNumber], "Buttons is written with numbers where VBA's constants say what the box shows.",
        "36 says nothing to the next reader; vbQuestion + vbYesNo says what the box shows, and can be checked "
        "against the answers the code tests.",
        "MsgBox \"Save the changes?\", 36", "MsgBox \"Save the changes?\", vbQuestion + vbYesNo", Fix::Always,
        magicNumber },
    { kIds[FileEncoding],
        "A file is saved in another encoding than the rest of its project, which the VB editor reads it in.",
        "The VB6 and VBA editors and the script hosts read a file in the system's code page: a module saved as "
        "UTF-8 among Windows-1256 ones comes out with its Arabic turned into other characters on import.",
        "Module2.bas saved as UTF-8 among modules saved in Windows-1256",
        "the file saved in its project's code page, as the VB editor saves it", Fix::WholeFile, nullptr },
    { kIds[UnusedIgnore], "A tarnwell: ignore comment that silences no finding.",
        "An ignore comment left behind after its finding was mended, or naming a rule that does not fire there, "
        "would silence a new fault on that line without anyone noticing.",
        "MsgBox \"Saved\", vbInformation ' tarnwell: ignore magic-number", "MsgBox \"Saved\", vbInformation", Fix::None,
        nullptr },
};
// Compares the numbers of rows only. That the rows stand in the order of the ids has to be kept by
// hand.
static_assert(std::size(kRules) == std::size(kIds));

} // namespace

std::span<const Rule> rules() { return kRules; }

// The id must match exactly, case included, and an unknown one gives null. The pointer leads into
// the constant table, so it stays valid as long as the program runs.
const Rule *ruleNamed(QStringView id)
{
    for (const Rule &rule : kRules)
        if (id == QLatin1StringView(rule.id))
            return &rule;
    return nullptr;
}

QString ruleHelpMarkdown(const Rule &rule)
{
    // The table's texts hold curly quotes and Cyrillic letters, which reading them as Latin-1
    // would garble.
    const auto text = [](const char *t) { return QString::fromUtf8(t); };
    // An example that is code is shown as code; one that says what to do, as words.
    const auto codeOrWords = [&text](const char *t) {
        const QString s = text(t);
        // An example counts as code by its first word alone. One that began with something else,
        // such as Call, would be shown as plain words.
        return s.startsWith(u"MsgBox"_s) || s.startsWith(u"If "_s) ? u"```vb\n"_s + s + u"\n```\n"_s : s + u"\n"_s;
    };
    QString fix;
    switch (rule.fix) {
    case Rule::Fix::None: fix = u"No fix: what the author meant is not knowable."_s; break;
    case Rule::Fix::Always: fix = u"`--fix` mends it, and reads the call back before it offers the fix."_s; break;
    case Rule::Fix::WithAscii: fix = u"`--fix --ascii` mends it, writing the characters as `ChrW(n)`."_s; break;
    case Rule::Fix::WholeFile:
        fix = u"`--fix` writes the whole file in its project's code page, when every character fits it."_s;
        break;
    }
    return text(rule.summary) + u"\n\n"_s + text(rule.why) + u"\n\nFor example:\n\n"_s + codeOrWords(rule.example)
        + u"\nInstead:\n\n"_s + codeOrWords(rule.instead) + u"\n"_s + fix + u"\n"_s;
}

QString rulesPage()
{
    QString page = u"# The rules of tarnwell --check\n\n"
                   "Each rule warns of a MsgBox call that compiles and runs but does not do what it says, or of a "
                   "file that the VB editor will not read as it is. This page is made from the rules' table in "
                   "`reader/rules.cpp`, as `tarnwell --help` and the SARIF output are.\n"_s;
    // ruleHelpMarkdown begins with the summary and does not name the rule, so the heading with the
    // id is added here.
    for (const Rule &rule : kRules)
        page += u"\n## "_s + QLatin1StringView(rule.id) + u"\n\n"_s + ruleHelpMarkdown(rule);
    return page;
}

// The call's spans are offsets, so text must be the same text the call was read from. The findings
// come in table order, not in the order of their places in the code.
QList<Finding> findingsOf(const MsgBoxCall &call, QStringView text, const RuleContext &context)
{
    QList<Finding> out;
    // A call that could not be read has no arguments to judge, so the list stays empty, without an
    // unreadable-call finding either.
    if (!call.error.isEmpty())
        return out;
    const Code code(text);
    // Stays empty when Buttons is known only at run time. Each check that uses it has to test for
    // that, as the rules on prompts and literals run all the same.
    std::optional<ButtonsMeaning> meaning;
    if (call.buttons.value)
        meaning = meaningOf(*call.buttons.value);
    const RuleInput in { code, call, context, meaning };
    // An empty list of chosen rules means all of them. Rows without a check are passed over.
    for (const Rule &rule : kRules)
        if (rule.check && (context.only.isEmpty() || context.only.contains(QLatin1StringView(rule.id))))
            rule.check(in, out);
    return out;
}

// The names are given as written, in their own case and with repeats, whereas declaredVbNames
// returns them in lower case.
QStringList undefinedNames(const MsgBoxCall &call, QStringView code)
{
    QStringList names;
    for (const Span &s : call.undefinedConstants)
        names << code.sliced(s.start, s.end - s.start).toString();
    return names;
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Whether the name at [at, end) of the code is declared there: after Const, Dim, Public, Private,
// Global, Static or Friend at the start of its line, or first on its line before =, As or the line's
// end (an Enum member, an assignment).
bool declaredAt(QStringView code, qsizetype at, qsizetype end)
{
    static const QLatin1StringView kDeclaring[]
        = { "Const"_L1, "Dim"_L1, "Public"_L1, "Private"_L1, "Global"_L1, "Static"_L1, "Friend"_L1 };
    // Both LF and CR end the search, so the line is found with either line end and with CR LF.
    qsizetype lineStart = at;
    while (lineStart > 0 && code[lineStart - 1] != u'\n' && code[lineStart - 1] != u'\r')
        --lineStart;
    const QStringView before = code.sliced(lineStart, at - lineStart).trimmed();
    // Nothing stands before the name: "vbAlert = 48", "vbAlert As Long" and a bare vbAlert are
    // taken as declarations, but "vbAlert, 5" is not.
    if (before.isEmpty()) {
        qsizetype lineEnd = end;
        while (lineEnd < code.size() && code[lineEnd] != u'\n' && code[lineEnd] != u'\r')
            ++lineEnd;
        const QStringView after = code.sliced(end, lineEnd - end).trimmed();
        return after.isEmpty() || after.startsWith(u'=') || after.startsWith(u"As "_s, Qt::CaseInsensitive);
    }
    // A parenthesis, a colon or a MsgBox before the name means that it may be a parameter or be
    // used in a statement, as in Dim n: MsgBox "Full", vbAlert. Such a name is not taken as
    // declared, even though the line starts with Dim.
    if (before.contains(u'(') || before.contains(u':') || before.contains(u"msgbox"_s, Qt::CaseInsensitive))
        return false;
    const qsizetype blank = before.indexOf(u' ');
    // Just the first word is compared, so Public Const vbAlert is found through Public, and the
    // second name in Dim a, vbAlert through Dim.
    const QStringView first = before.left(blank < 0 ? before.size() : blank);
    for (QLatin1StringView keyword : kDeclaring)
        if (first.compare(keyword, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Goes through the places where the name occurs, in any case, until one of them declares it. A use
// before the declaration therefore does no harm.
bool declaresName(QStringView code, QStringView name)
{
    for (qsizetype at = code.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = code.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + name.size();
        // Only whole names count: a search for vbYes passes over vbYesNo and goes on one character
        // further.
        if ((at > 0 && isWordChar(code[at - 1])) || (end < code.size() && isWordChar(code[end])))
            continue;
        if (declaredAt(code, at, end))
            return true;
    }
    return false;
}

// Returns the names in lower case, each once, in the order they are first declared. declaredAt has
// the last word on each candidate; the tests before it only keep most lines from being searched.
QStringList declaredVbNames(QStringView code)
{
    // Line by line, looked into only where a line begins with a vb… name or a declaring word.
    static const QLatin1StringView kDeclaring[]
        = { "Const"_L1, "Dim"_L1, "Public"_L1, "Private"_L1, "Global"_L1, "Static"_L1, "Friend"_L1 };
    QStringList names;
    const auto take = [&](qsizetype at) {
        // The callers have already found the letters vb at this place, so the search for the
        // name's end starts after them.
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
        // Lines are cut at LF. The CR of a CR LF stays at the end of the line, where declaredAt
        // stops by itself.
        qsizetype end = code.indexOf(u'\n', start);
        if (end < 0)
            end = code.size();
        qsizetype first = start;
        while (first < end && (code[first] == u' ' || code[first] == u'\t'))
            ++first;
        const QStringView line = code.sliced(first, end - first);
        // Compares two letters without regard to case, as setting bit 0x20 turns an ASCII capital
        // into its small letter. The length test keeps an empty line from being indexed.
        const auto first2 = [&line](char16_t a, char16_t b) {
            return line.size() >= 2 && (line[0].unicode() | 0x20) == a && (line[1].unicode() | 0x20) == b;
        };
        if (first2(u'v', u'b')) {
            take(first);
        } else if (first2(u'c', u'o') || first2(u'd', u'i') || first2(u'p', u'u') || first2(u'p', u'r')
            || first2(u'g', u'l') || first2(u's', u't') || first2(u'f', u'r')) {
            // The two letters only hint at a declaring word, so the whole first word is compared
            // now: print passes the test for pr but is no Private. A word added to kDeclaring
            // needs its letter pair in the condition above, and a place in declaredAt's own list.
            const qsizetype blank = line.indexOf(u' ');
            const QStringView word = line.left(blank < 0 ? line.size() : blank);
            bool declaring = false;
            for (QLatin1StringView keyword : kDeclaring)
                declaring = declaring || word.compare(keyword, Qt::CaseInsensitive) == 0;
            // Goes over each vb in the line, so Const vbA = 1, vbB = 2 yields both names. Without
            // a declaring word it starts at -1 and does not run. The test for a word character
            // keeps out a vb in the middle of a name.
            for (qsizetype at = declaring ? line.indexOf(u"vb"_s, 0, Qt::CaseInsensitive) : -1; at >= 0;
                 at = line.indexOf(u"vb"_s, at + 2, Qt::CaseInsensitive))
                if (at == 0 || !isWordChar(line[at - 1]))
                    take(first + at);
        }
        start = end + 1;
    }
    return names;
}

namespace {

// Whether a script host's file says it is in Unicode, as the hosts read it: the XML declaration
// of a .wsf (<?xml version="1.0" encoding="utf-8"?>), the charset of an .hta's page.
bool declaresUnicode(QStringView text)
{
    // Static, so the pattern is compiled once. [^>]* keeps the match inside one tag, and the quote
    // before utf-8 or utf-16 may be double, single or absent.
    static const QRegularExpression declared(
        uR"((<\?xml[^>]*encoding\s*=\s*["']?|<meta[^>]*charset\s*=\s*["']?)utf-(8|16))"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Only the first 4,096 characters are searched, which bounds the work on a long file; a
    // declaration further down does not count.
    return declared.match(text.left(4096).toString()).hasMatch();
}

} // namespace

// Three cases say yes: a .vb file in any encoding, a script in UTF-16, and a script whose text
// declares UTF-8 or UTF-16. A .vbs file in UTF-8 that declares nothing gets no, whatever its
// characters are.
bool unicodeReadWhereItRuns(QStringView fileName, const SourceText &source, SourceKind kind)
{
    // The suffix is what follows the last dot. A name without a dot has an empty one, which
    // matches neither vb nor vbs, so the kind alone decides.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QStringView suffix = dot < 0 ? QStringView() : fileName.sliced(dot + 1);
    const bool utf16 = source.codePage == 1200 || source.codePage == 1201;
    return suffix.compare(u"vb", Qt::CaseInsensitive) == 0
        || (utf16 && (kind == SourceKind::Script || suffix.compare(u"vbs", Qt::CaseInsensitive) == 0))
        || (kind == SourceKind::Script && declaresUnicode(source.text));
}

} // namespace tarnwell
