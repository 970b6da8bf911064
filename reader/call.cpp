#include "reader/call.h"

#include "reader/evaluator.h"
#include "reader/meaning.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

constexpr const char *kSlotNames[] = { "Prompt", "Buttons", "Title", "HelpFile", "Context" };

struct Argument {
    bool given = false;
    Value value;
    Span source;
};
using Arguments = std::array<Argument, 5>;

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
    if (to - from > kLongest * 4)
        to = from + kLongest * 4;
    QString text = lexer.spanText(from, to);
    if (text.size() > kLongest)
        text = text.left(kLongest - 1) + u'\u2026';
    return text;
}

QString unknownInWords(const Lexer &lexer, Slot slot, const Argument &arg, const QString &why)
{
    const bool whole = arg.value.known() || (arg.value.from == arg.source.start && arg.value.to == arg.source.end);
    const Span piece = arg.value.known() ? arg.source : Span { arg.value.from, arg.value.to };
    return QStringLiteral("%1 %2 %3, %4")
        .arg(partName(slot), whole ? u"is"_s : u"holds"_s, quoted(lexer, piece.start, piece.end), why);
}

// The arguments of MsgBox, bound to its five slots: up to a ")" when parenthesised, else to the
// end of the statement.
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
            const qsizetype at = tokens.peek().start;
            return refuse(at, QStringLiteral("a positional argument follows a named one at %1").arg(e.where(at)));
        } else {
            if (positional >= 5) {
                const qsizetype at = tokens.peek().start;
                return refuse(
                    at, QStringLiteral("MsgBox takes five arguments at most; the sixth is at %1").arg(e.where(at)));
            }
            slot = Slot(positional++);
        }
        Argument &arg = arguments[std::size_t(*slot)];
        if (arg.given)
            return refuse(tokens.peek().start,
                QStringLiteral("%1 is given twice").arg(QLatin1StringView(kSlotNames[int(*slot)])));
        const bool empty = e.atSymbol(","_L1) || closes();
        if (!empty || named) {
            const qsizetype from = tokens.peek().start;
            arg.value = e.expression();
            if (e.failed())
                return std::nullopt;
            arg.given = true;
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

template <class T, class Convert>
void readSlot(const Lexer &lexer, Slot slot, const Argument &arg, ReadValue<T> &into, Convert convert)
{
    QString why;
    if (const std::optional<T> v = convert(arg.value, &why))
        into.value = *v;
    else
        into.unknown = unknownInWords(lexer, slot, arg, why);
}

std::optional<std::int64_t> asButtons(const Value &v, QString *why)
{
    const std::optional<std::int64_t> n = asLong(v, why);
    if (n && (*n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())) {
        *why = u"which is too large for a Long: the program stops with an overflow"_s;
        return std::nullopt;
    }
    return n;
}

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
        call.buttons.value = 0;
    } else {
        readSlot(lexer, Slot::Buttons, buttons, call.buttons, asButtons);
        for (int answer = int(MessageBoxResult::Ok); answer <= int(MessageBoxResult::No); ++answer)
            if (buttons.value.answers & (1u << answer))
                call.notes << answerNote(answer);
        if (call.buttons.value && buttons.value.iconTerms >= 2) {
            const std::uint32_t icon = std::uint32_t(*call.buttons.value) & mb::IconMask;
            if (icon && icon <= mb::IconInformation)
                call.notes << iconSumNote(buttons.value, icon);
        }
    }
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

// The answer constant a name stands for (vbYes, VbMsgBoxResult.vbNo, MsgBoxResult.Cancel), or 0.
int answerOf(const Code &code, qsizetype from)
{
    Lexer lexer(code, from);
    Token t = lexer.next();
    if (t.kind != TokenKind::Name)
        return 0;
    qsizetype end = t.end;
    for (;;) {
        Lexer ahead = lexer;
        const Token dot = ahead.next();
        const Token part = ahead.next();
        if (dot.kind != TokenKind::Symbol || ahead.text(dot) != u"." || part.kind != TokenKind::Name)
            break;
        end = part.end;
        lexer = ahead;
    }
    return answerNamed(code.text().sliced(from, end - from));
}

class Scanner {
public:
    Scanner(QStringView text, qsizetype most)
        : m_code(text)
        , m_lexer(m_code)
        , m_most(most)
    {
    }

    CallsOfCode run();

private:
    struct Seen {
        TokenKind kind;
        qsizetype start, end;
    };
    QStringView text(const Seen &s) const { return m_code.text().sliced(s.start, s.end - s.start); }
    bool seenName(int back, QLatin1StringView name) const
    {
        const qsizetype i = m_statement.size() - back;
        return i >= 0 && m_statement[i].kind == TokenKind::Name && isName(text(m_statement[i]), name);
    }
    bool seenSymbol(int back, QLatin1StringView symbol) const
    {
        const qsizetype i = m_statement.size() - back;
        return i >= 0 && m_statement[i].kind == TokenKind::Symbol && text(m_statement[i]) == symbol;
    }
    void newStatement() { m_statement.clear(); }
    void remember(const Token &t)
    {
        // The few tokens before a MsgBox that decide what it is.
        if (m_statement.size() >= 8)
            m_statement.remove(0);
        m_statement.append({ t.kind, t.start, t.end });
        ++m_tokensInStatement;
    }
    void directive();
    void skipFalseBlock();
    void caseStatement();
    void msgBox(const Token &name);
    void lexError(const Token &t);

    Code m_code;
    Lexer m_lexer;
    qsizetype m_most;
    CallsOfCode m_out;
    QList<Seen> m_statement;
    int m_tokensInStatement = 0;
    qsizetype m_lineStart = 0;
    QList<qsizetype> m_selects; // for each open Select Case, the call it tests, or -1
};

CallsOfCode Scanner::run()
{
    bool lineStart = true;
    m_tokensInStatement = 0;
    while (m_most < 0 || m_out.calls.size() < m_most) {
        const Token t = m_lexer.next();
        if (t.kind == TokenKind::End)
            break;
        if (t.kind == TokenKind::Error) {
            lexError(t);
            lineStart = true;
            m_tokensInStatement = 0;
            newStatement();
            continue;
        }
        if (t.kind == TokenKind::LineEnd) {
            lineStart = true;
            m_lineStart = t.end;
            m_tokensInStatement = 0;
            newStatement();
            continue;
        }
        const QStringView word = m_code.text().sliced(t.start, t.end - t.start);
        if (t.kind == TokenKind::Symbol && word == u":") {
            m_tokensInStatement = 0;
            newStatement();
            lineStart = false;
            continue;
        }
        const bool first = m_tokensInStatement == 0;
        if (first && lineStart && t.kind == TokenKind::Number) {
            lineStart = false; // a line number
            continue;
        }
        lineStart = false;
        if (first && t.kind == TokenKind::Name && isName(word, "Rem"_L1)) {
            m_lexer.skipLine();
            m_lineStart = m_lexer.position();
            lineStart = true;
            newStatement();
            continue;
        }
        if (first && t.kind == TokenKind::Symbol && word == u"#") {
            directive();
            lineStart = true;
            m_tokensInStatement = 0;
            newStatement();
            continue;
        }
        if (first && t.kind == TokenKind::Name && isName(word, "Case"_L1) && !m_selects.isEmpty()) {
            remember(t);
            caseStatement();
            continue;
        }
        if (t.kind == TokenKind::Name && isName(word, "Select"_L1) && first)
            m_selects.append(-1);
        if (t.kind == TokenKind::Name && isName(word, "Select"_L1) && seenName(1, "End"_L1) && m_tokensInStatement == 1
            && !m_selects.isEmpty())
            m_selects.removeLast();
        if (t.kind == TokenKind::Name && isName(word, "MsgBox"_L1)) {
            msgBox(t);
            continue;
        }
        remember(t);
    }
    return std::move(m_out);
}

void Scanner::lexError(const Token &t)
{
    // A call cannot be read on a line that does not read as code; a line without MsgBox is
    // passed over.
    Lexer rest(m_code, t.start);
    rest.skipLine();
    const qsizetype lineEnd = rest.position();
    const QStringView line = m_code.text().sliced(m_lineStart, lineEnd - m_lineStart);
    if (line.contains(u"msgbox"_s, Qt::CaseInsensitive)) {
        MsgBoxCall call;
        const qsizetype at = line.indexOf(u"msgbox"_s, 0, Qt::CaseInsensitive) + m_lineStart;
        call.offset = at;
        call.end = lineEnd;
        call.error = m_lexer.error();
        m_out.calls.append(call);
    }
    m_lexer = Lexer(m_code, lineEnd);
    m_lineStart = lineEnd;
}

void Scanner::directive()
{
    // #If, #ElseIf, #Else, #End If, #Const: the lines between are code, but for a block that is
    // never compiled (#If False Then, #If 0 Then).
    QList<Token> words;
    while (words.size() < 4) {
        const Token t = m_lexer.next();
        if (t.kind == TokenKind::LineEnd || t.kind == TokenKind::End)
            break;
        words.append(t);
    }
    if (words.size() == 4)
        m_lexer.skipLine();
    m_lineStart = m_lexer.position();
    const auto is = [&](int i, QLatin1StringView name) {
        return i < words.size() && words[i].kind == TokenKind::Name && isName(m_lexer.text(words[i]), name);
    };
    const bool never = words.size() == 3 && is(0, "If"_L1) && is(2, "Then"_L1)
        && (is(1, "False"_L1) || (words[1].kind == TokenKind::Number && words[1].whole == 0));
    if (never)
        skipFalseBlock();
}

void Scanner::skipFalseBlock()
{
    int depth = 0;
    for (;;) {
        const qsizetype lineStart = m_lexer.position();
        const Token t = m_lexer.next();
        if (t.kind == TokenKind::End)
            return;
        if (t.kind == TokenKind::LineEnd)
            continue;
        Token last = t;
        if (t.kind == TokenKind::Symbol && m_lexer.text(t) == u"#") {
            last = m_lexer.next();
            const QStringView w = last.kind == TokenKind::Name ? m_lexer.text(last) : QStringView();
            if (isName(w, "If"_L1)) {
                ++depth;
            } else if ((isName(w, "End"_L1) || isName(w, "EndIf"_L1)) && depth-- == 0) {
                m_lexer.skipLine();
                m_lineStart = m_lexer.position();
                return;
            } else if ((isName(w, "Else"_L1) || isName(w, "ElseIf"_L1)) && depth == 0) {
                // The other branch is code again; an #ElseIf's condition is not looked into.
                m_lexer = Lexer(m_code, lineStart);
                m_lexer.next();
                m_lexer.next();
                m_lexer.skipLine();
                m_lineStart = m_lexer.position();
                return;
            }
        }
        if (last.kind != TokenKind::LineEnd && last.kind != TokenKind::End)
            m_lexer.skipLine();
    }
}

void Scanner::caseStatement()
{
    // Case vbYes, Case vbNo, vbCancel, Case Is = vbRetry: the answers the tested call is compared with.
    const qsizetype tested = m_selects.last();
    for (;;) {
        const Token t = m_lexer.next();
        if (t.kind == TokenKind::End || t.kind == TokenKind::LineEnd || t.kind == TokenKind::Error
            || (t.kind == TokenKind::Symbol && m_lexer.text(t) == u":")) {
            m_lexer = Lexer(m_code, t.start);
            return;
        }
        if (tested < 0 || t.kind != TokenKind::Name)
            continue;
        if (const int answer = answerOf(m_code, t.start)) {
            m_out.calls[tested].comparedAnswers.append({ answer, t.start });
            // A qualified name (VbMsgBoxResult.vbYes) is one answer: go past it.
            TokenStream past(m_code, t.start);
            Evaluator e(past);
            e.expression();
            m_lexer = Lexer(m_code, past.lastEnd());
        }
    }
}

void Scanner::msgBox(const Token &name)
{
    // VBA.MsgBox, Interaction.MsgBox, VBA.Interaction.MsgBox are VBA's; obj.MsgBox is another's.
    int back = 1;
    while (seenSymbol(back, "."_L1)
        && (seenName(back + 1, "VBA"_L1) || seenName(back + 1, "Interaction"_L1) || seenName(back + 1, "Microsoft"_L1)
            || seenName(back + 1, "VisualBasic"_L1)))
        back += 2;
    if (seenSymbol(back, "."_L1) || seenSymbol(back, "!"_L1)) {
        remember(name);
        return;
    }
    if (seenName(back, "Function"_L1) || seenName(back, "Sub"_L1)) {
        m_out.definitions.append(name.start);
        remember(name);
        return;
    }
    const qsizetype before = m_statement.size() - back; // the token before the call, if any
    const bool called = seenName(back, "Call"_L1);
    const bool statement
        = m_tokensInStatement - (back - 1) == 0 || seenName(back, "Then"_L1) || seenName(back, "Else"_L1);
    const bool tested = seenName(back, "Case"_L1) && seenName(back + 1, "Select"_L1);

    MsgBoxCall call;
    call.offset = name.start;
    TokenStream tokens(m_code, name.end);
    Evaluator e(tokens);
    std::optional<Arguments> args;
    if (statement) {
        // MsgBox "x", 1: the arguments run to the end of the statement. MsgBox ("x", 1) is taken as
        // the same call, as interpreters do.
        bool whole = false;
        if (e.atSymbol("("_L1)) {
            Lexer ahead(m_code, tokens.peek().start);
            int depth = 0;
            bool comma = false;
            for (;;) {
                const Token t = ahead.next();
                if (t.kind == TokenKind::End || t.kind == TokenKind::LineEnd || t.kind == TokenKind::Error)
                    break;
                const QStringView s = ahead.text(t);
                if (t.kind == TokenKind::Symbol && s == u"(") {
                    ++depth;
                } else if (t.kind == TokenKind::Symbol && s == u")" && --depth == 0) {
                    const Token after = ahead.next();
                    whole = comma
                        && (after.kind == TokenKind::End || after.kind == TokenKind::LineEnd
                            || (after.kind == TokenKind::Symbol && ahead.text(after) == u":")
                            || (after.kind == TokenKind::Name && isName(ahead.text(after), "Else"_L1)));
                    break;
                } else if (depth == 1 && t.kind == TokenKind::Symbol && s == u",") {
                    comma = true;
                }
            }
        }
        if (whole)
            tokens.take();
        args = msgBoxArguments(e, whole);
    } else if (!e.atSymbol("("_L1)) {
        if (called)
            e.fail(tokens.peek().start,
                QStringLiteral("Call MsgBox needs its arguments in parentheses, found %1").arg(e.found()));
        else
            e.fail(name.start, u"the call has no prompt, and VBA refuses MsgBox without one"_s);
    } else {
        tokens.take();
        args = msgBoxArguments(e, true);
    }
    if (e.failed()) {
        call.error = e.error();
        // The rest of a line that did not read is not looked into.
        Lexer rest(m_code, std::max(e.error().offset, name.end));
        rest.skipLine();
        call.end = rest.position();
        m_out.calls.append(call);
        m_lexer = Lexer(m_code, call.end);
        m_lineStart = call.end;
        newStatement();
        m_tokensInStatement = 0;
        return;
    }
    call.end = tokens.lastEnd();
    bindSlots(tokens.lexer(), *args, call);
    if (call.buttons.value || args->at(1).given) {
        for (const auto &[from, to] : e.undefinedVbNames())
            if (args->at(1).given && from >= args->at(1).source.start && to <= args->at(1).source.end)
                call.undefinedConstants.append({ from, to });
    }
    if (!statement) {
        // If vbYes = MsgBox(…), If MsgBox(…) <> vbNo.
        if ((seenSymbol(back, "="_L1) || seenSymbol(back, "<>"_L1)) && before - 1 >= 0) {
            const Seen &left = m_statement[before - 1];
            if (left.kind == TokenKind::Name)
                if (const int answer = answerOf(m_code, left.start))
                    call.comparedAnswers.append({ answer, left.start });
        }
        if (e.atSymbol("="_L1) || e.atSymbol("<>"_L1)) {
            const Token &right = tokens.peek(1);
            if (right.kind == TokenKind::Name)
                if (const int answer = answerOf(m_code, right.start))
                    call.comparedAnswers.append({ answer, right.start });
        }
    }
    if (tested && !m_selects.isEmpty())
        m_selects.last() = m_out.calls.size();
    m_out.calls.append(call);
    // Go on after the call: what follows it on the line may hold another.
    m_lexer = Lexer(m_code, call.end);
    remember(name);
}

} // namespace

CallsOfCode callsIn(QStringView code, qsizetype most) { return Scanner(code, most).run(); }

MsgBoxCall readMsgBoxCall(QStringView code)
{
    CallsOfCode found = callsIn(code, 1);
    if (!found.calls.isEmpty())
        return found.calls.first();
    MsgBoxCall none;
    none.error = { -1, u"there is no MsgBox call in the code"_s };
    return none;
}

} // namespace tarnwell
