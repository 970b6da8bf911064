/*
 * Reads the argument list of a MsgBox call and stores what each argument is worth in the call.
 * msgBoxArguments takes tokens from the evaluator and sorts the expressions into five slots, by
 * position or by name; bindSlots then converts each slot's value to the type it needs. A list that
 * breaks the syntax fails through the evaluator and gives no arguments. An argument that reads
 * well but has no usable value is no failure: its slot gets a sentence saying why it is unknown.
 */
#include "reader/arguments.h"

#include "reader/call.h"
#include "reader/constants.h"
#include "reader/meaning.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// In the order of Slot: an index here is cast to a Slot and back, so the two must change together.
constexpr const char *kSlotNames[] = { "Prompt", "Buttons", "Title", "HelpFile", "Context" };

QString partName(Slot slot)
{
    switch (slot) {
    case Slot::Prompt: return u"the prompt"_s;
    case Slot::Buttons: return u"Buttons"_s;
    case Slot::Title: return u"the title"_s;
    case Slot::HelpFile: return u"HelpFile"_s;
    case Slot::Context: return u"Context"_s;
    }
    Q_UNREACHABLE();
}

// A piece of code quoted in words: on one line, and not a screenful.
QString quoted(const Lexer &lexer, qsizetype from, qsizetype to)
{
    constexpr qsizetype kLongest = 80;
    // The span is cut to 320 characters before its text is fetched, so an argument of any length
    // costs little; what is left is then cut to 79 characters and an ellipsis.
    if (to - from > kLongest * 4)
        to = from + kLongest * 4;
    QString text = lexer.spanText(from, to);
    if (text.size() > kLongest)
        text = text.left(kLongest - 1) + u'\u2026';
    return text;
}

QString unknownInWords(const Lexer &lexer, Slot slot, const Argument &arg, const QString &why)
{
    // "is" when the whole argument is to blame: its value is known but did not convert, or the
    // unknown piece covers all of it. Otherwise "holds", and only the piece is quoted: for "Total:
    // " & n with n unknown, the sentence names n.
    const bool whole = arg.value.known() || (arg.value.from == arg.source.start && arg.value.to == arg.source.end);
    const Span piece = arg.value.known() ? arg.source : Span { arg.value.from, arg.value.to };
    return QStringLiteral("%1 %2 %3, %4")
        .arg(partName(slot), whole ? u"is"_s : u"holds"_s, quoted(lexer, piece.start, piece.end), why);
}

} // namespace

// An opening parenthesis must already be taken when parenthesised is set; the closing one is taken
// here. With no arguments at all the result is empty but valid, and bindSlots reports the missing
// prompt.
std::optional<Arguments> msgBoxArguments(Evaluator &e, bool parenthesised)
{
    TokenStream &tokens = e.tokens();
    const Lexer &lexer = tokens.lexer();
    Arguments arguments;
    int positional = 0;
    bool named = false;
    const auto closes = [&] { return parenthesised ? e.atSymbol(")"_L1) : e.atEnd(); };
    const auto refuse = [&](qsizetype at, const QString &why) {
        e.fail(at, why);
        return std::nullopt;
    };
    if (closes()) {
        if (parenthesised)
            tokens.take();
        return arguments;
    }
    for (;;) {
        std::optional<Slot> slot;
        // Looks one token past the name, since a name without := after it begins an ordinary
        // expression.
        if (tokens.peek().kind == TokenKind::Name && e.atSymbol(":="_L1, 1)) {
            const Token name = tokens.take();
            tokens.take();
            for (int i = 0; i < 5; ++i)
                if (isName(lexer.text(name), QLatin1StringView(kSlotNames[i])))
                    slot = Slot(i);
            if (!slot)
                return refuse(name.start,
                    QStringLiteral("MsgBox has no argument named %1 (at %2)")
                        .arg(lexer.spanText(name.start, name.end), e.where(name.start)));
            named = true;
        } else if (named) {
            // Also reached when a comma after a named argument has nothing behind it.
            const qsizetype at = tokens.peek().start;
            return refuse(at, QStringLiteral("a positional argument follows a named one at %1").arg(e.where(at)));
        } else {
            // Counts places, not values: the fifth comma of a purely positional list opens a sixth
            // place and is refused even if nothing follows it.
            if (positional >= 5) {
                const qsizetype at = tokens.peek().start;
                return refuse(
                    at, QStringLiteral("MsgBox takes five arguments at most; the sixth is at %1").arg(e.where(at)));
            }
            slot = Slot(positional++);
        }
        Argument &arg = arguments[std::size_t(*slot)];
        // Catches a slot filled by position and then by name, as in MsgBox "a", Prompt:="b".
        if (arg.given)
            return refuse(tokens.peek().start,
                QStringLiteral("%1 is given twice").arg(QLatin1StringView(kSlotNames[int(*slot)])));
        // A place left empty, as Buttons is in MsgBox "a", , "t", stays not given. A named
        // argument has no such leave: it goes to the expression reader even with nothing after its
        // :=.
        const bool empty = e.atSymbol(","_L1) || closes();
        if (!empty || named) {
            const qsizetype from = tokens.peek().start;
            arg.value = e.expression();
            // The evaluator already holds the reason, so no second one is given.
            if (e.failed())
                return std::nullopt;
            arg.given = true;
            // Ends with the last token taken, so spaces before the comma or parenthesis stay out
            // of the span.
            arg.source = { from, tokens.lastEnd() };
        }
        if (e.atSymbol(","_L1)) {
            tokens.take();
            continue;
        }
        if (closes()) {
            if (parenthesised)
                tokens.take();
            return arguments;
        }
        return refuse(tokens.peek().start,
            QStringLiteral("expected , %1 after an argument of MsgBox, found %2")
                .arg(parenthesised ? u"or )"_s : u"or the end of the statement"_s, e.found()));
    }
}

namespace {

// Sets either the value or the sentence saying why it is unknown, never both.
template <class T, class Convert>
void readSlot(const Lexer &lexer, Slot slot, const Argument &arg, ReadValue<T> &into, Convert convert)
{
    QString why;
    if (const std::optional<T> v = convert(arg.value, &why))
        into.value = *v;
    else
        into.unknown = unknownInWords(lexer, slot, arg, why);
}

// Narrows asLong's 64-bit result to the range of a 32-bit Long: 2147483647 passes, 2147483648 is
// refused with a reason of its own.
std::optional<std::int64_t> asButtons(const Value &v, QString *why)
{
    const std::optional<std::int64_t> n = asLong(v, why);
    if (n && (*n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())) {
        *why = u"which is too large for a Long: the program stops with an overflow"_s;
        return std::nullopt;
    }
    return n;
}

} // namespace

// Without a prompt only the error is set, and the call's other fields are left as they were.
void bindSlots(const Lexer &lexer, const Arguments &args, MsgBoxCall &call)
{
    const Argument &prompt = args[0], &buttons = args[1], &title = args[2];
    if (!prompt.given) {
        call.error = { call.offset, u"the call has no prompt, and VBA refuses MsgBox without one"_s };
        return;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].given)
            call.arguments[i] = args[i].source;
    readSlot(lexer, Slot::Prompt, prompt, call.prompt, asText);
    if (!buttons.given) {
        // Left out, Buttons is a known 0, not an unknown value.
        call.buttons.value = 0;
    } else {
        readSlot(lexer, Slot::Buttons, buttons, call.buttons, asButtons);
        // Bit n of answers stands for answer n, so answer 6 is looked for in the bit worth 64. The
        // notes are made even when the value of Buttons is unknown.
        for (int answer = int(MessageBoxResult::Ok); answer <= int(MessageBoxResult::No); ++answer)
            if (buttons.value.answers & (1u << answer))
                call.notes << answerNote(answer);
        if (call.buttons.value && buttons.value.iconTerms >= 2) {
            // Two icons added can make the number of a third: vbCritical + vbQuestion is 16 + 32 =
            // 48, which is vbExclamation. A sum past IconInformation, such as 16 + 64 = 80, gets
            // no note here.
            const std::uint32_t icon = std::uint32_t(*call.buttons.value) & mb::IconMask;
            if (icon && icon <= mb::IconInformation)
                call.notes << iconSumNote(buttons.value, icon);
        }
    }
    // The given flags tell an argument left out from one whose value could not be read; one left
    // out gets neither a value nor a reason.
    call.titleGiven = title.given;
    if (title.given)
        readSlot(lexer, Slot::Title, title, call.title, asText);
    call.helpFileGiven = args[3].given;
    if (call.helpFileGiven)
        readSlot(lexer, Slot::HelpFile, args[3], call.helpFile, asText);
    call.contextGiven = args[4].given;
    if (call.contextGiven)
        readSlot(lexer, Slot::Context, args[4], call.context, asLong);
}

} // namespace tarnwell
