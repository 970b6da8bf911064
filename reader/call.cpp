/*
 * Finds the MsgBox calls in VB code in one forward pass over its tokens and reads each into a
 * MsgBoxCall. Scanner::run keeps the last few tokens of the statement, from which msgBox tells a
 * call from a definition, an assignment or another object's method. msgBox parses the arguments on
 * a stream of its own, after which m_lexer is set to where the call ended. Case lines add answers
 * to an earlier call through its index in m_out.calls. Where a line cannot be read, scanning
 * resumes on the next one with the statement state cleared.
 */
#include "reader/call.h"

#include "reader/arguments.h"
#include "reader/constants.h"
#include "reader/meaning.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// The answer constant a name stands for (vbYes, VbMsgBoxResult.vbNo, MsgBoxResult.Cancel), or 0.
int answerOf(const Code &code, qsizetype from)
{
    // A lexer of its own leaves the caller's position untouched.
    Lexer lexer(code, from);
    Token t = lexer.next();
    if (t.kind != TokenKind::Name)
        return 0;
    qsizetype end = t.end;
    for (;;) {
        // The copy replaces the lexer only when a dot and a name really follow, so end stays after
        // the last part of a name such as VbMsgBoxResult.vbNo.
        Lexer ahead = lexer;
        const Token dot = ahead.next();
        const Token part = ahead.next();
        if (!isSymbol(dot, u'.') || part.kind != TokenKind::Name)
            break;
        end = part.end;
        lexer = ahead;
    }
    return answerNamed(code.text().sliced(from, end - from));
}

// Good for one run over one piece of code: run moves the result out and leaves the lexer wherever
// it stopped.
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
        // Counts back from the newest token, which is 1; going past the oldest one kept answers
        // false.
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

    // Must stay declared before m_lexer, which is constructed from it.
    Code m_code;
    Lexer m_lexer;
    qsizetype m_most;
    CallsOfCode m_out;
    QList<Seen> m_statement;
    // Counts on past the eight tokens m_statement keeps, so it still tells whether a call opens
    // its statement when the first tokens have been dropped.
    int m_tokensInStatement = 0;
    // Where the current line begins; lexError searches from here, so that a MsgBox standing before
    // the unreadable token is found too.
    qsizetype m_lineStart = 0;
    QList<qsizetype> m_selects; // for each open Select Case, the call it tests, or -1
};

CallsOfCode Scanner::run()
{
    bool lineStart = true;
    m_tokensInStatement = 0;
    // A negative limit means no limit. The test comes before each token, so the scan ends as soon
    // as the last wanted call is stored.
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
        if (isSymbol(t, u':')) {
            m_tokensInStatement = 0;
            newStatement();
            // A colon begins a statement but not a line, so a number after it is not taken for a
            // line number.
            lineStart = false;
            continue;
        }
        const bool first = m_tokensInStatement == 0;
        if (first && lineStart && t.kind == TokenKind::Number) {
            // The number is not counted as a token: in 10 MsgBox "x" the call still opens its
            // statement.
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
        if (first && isSymbol(t, u'#')) {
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
        // Opens a level that tests no call yet; msgBox replaces the -1 when it finds itself right
        // after Select Case.
        if (t.kind == TokenKind::Name && isName(word, "Select"_L1) && first)
            m_selects.append(-1);
        // End Select closes the innermost level, so later Case lines belong to the outer Select
        // again. Requiring End to be the one token before keeps other uses of the word out.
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
    // With fewer than four words the loop has already taken the line's end, and skipping then
    // would lose the next line. Four words are enough to rule out the three-word form tested
    // below.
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
    // Counts the #If blocks nested inside the skipped one; an #Else or #End If ends the skipping
    // only at depth 0.
    int depth = 0;
    for (;;) {
        const qsizetype lineStart = m_lexer.position();
        const Token t = m_lexer.next();
        if (t.kind == TokenKind::End)
            return;
        if (t.kind == TokenKind::LineEnd)
            continue;
        Token last = t;
        if (isSymbol(t, u'#')) {
            last = m_lexer.next();
            const QStringView w = last.kind == TokenKind::Name ? m_lexer.text(last) : QStringView();
            if (isName(w, "If"_L1)) {
                // The comparison uses the depth before the decrement: at 1 a nested block closes
                // and skipping goes on, at 0 the skipped block itself ends.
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
        // A lone # may have the line's end as its next token; skipping once more would then
        // swallow the following line.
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
            || isSymbol(t, u':')) {
            // Steps back before the token that ended the list, so run handles it itself: in Case
            // vbYes: MsgBox "x" the colon starts a new statement and the call is read.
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
            // Evaluated only to learn where the expression ends; its value is dropped.
            e.expression();
            m_lexer = Lexer(m_code, past.lastEnd());
        }
    }
}

void Scanner::msgBox(const Token &name)
{
    // VBA.MsgBox, Interaction.MsgBox, VBA.Interaction.MsgBox are VBA's; obj.MsgBox is another's.
    int back = 1;
    // Each qualifier is a name and a dot, so back grows by two: for VBA.Interaction.MsgBox it goes
    // 1, 3, 5. Afterwards it points at whatever stands before the whole qualified name.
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
    // The qualifier's tokens are taken off the count, so VBA.MsgBox at the start gives 2 - 2 = 0.
    // In x = VBA.MsgBox(…) it is 4 - 2 = 2, and the call does not open the statement.
    if (m_tokensInStatement - (back - 1) == 0) {
        // MsgBox = …: inside a Function MsgBox of the program's, its result is assigned.
        Lexer ahead(m_code, name.end);
        if (isSymbol(ahead.next(), u'=')) {
            remember(name);
            return;
        }
    }
    const bool called = seenName(back, "Call"_L1);
    // Decides the syntax expected: a call in statement position may have bare arguments, while one
    // after Call or inside an expression needs parentheses.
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
        // Parentheses can also belong to the prompt alone, as in MsgBox ("x"), 1. They enclose the
        // whole list only if a comma stands directly inside them and the statement ends, or Else
        // follows, after they close.
        if (e.atSymbol("("_L1)) {
            Lexer ahead(m_code, tokens.peek().start);
            int depth = 0;
            bool comma = false;
            for (;;) {
                const Token t = ahead.next();
                if (t.kind == TokenKind::End || t.kind == TokenKind::LineEnd || t.kind == TokenKind::Error)
                    break;
                if (isSymbol(t, u'(')) {
                    ++depth;
                } else if (isSymbol(t, u')') && --depth == 0) {
                    const Token after = ahead.next();
                    whole = comma
                        && (after.kind == TokenKind::End || after.kind == TokenKind::LineEnd || isSymbol(after, u':')
                            || (after.kind == TokenKind::Name && isName(ahead.text(after), "Else"_L1)));
                    break;
                } else if (depth == 1 && isSymbol(t, u',')) {
                    comma = true;
                }
            }
        }
        // msgBoxArguments expects to start past the opening parenthesis, so it is taken here
        // first.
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
    // Each path that leaves args empty has failed the evaluator, so args can be dereferenced after
    // this block.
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
    // A MsgBox with nothing after it has taken no token: it still ends past its name.
    call.end = std::max(tokens.lastEnd(), name.end);
    bindSlots(tokens.lexer(), *args, call);
    if (call.buttons.value || args->at(1).given) {
        // Keeps only the names lying within the Buttons argument; undefined names in the prompt or
        // the title are not listed for the call.
        for (const auto &[from, to] : e.undefinedVbNames())
            if (args->at(1).given && from >= args->at(1).source.start && to <= args->at(1).source.end)
                call.undefinedConstants.append({ from, to });
    }
    // A call in statement position has no result to compare, so neighbouring tokens are examined
    // only for the others.
    if (!statement) {
        // If vbYes = MsgBox(…), If MsgBox(…) <> vbNo.
        if ((seenSymbol(back, "="_L1) || seenSymbol(back, "<>"_L1)) && before - 1 >= 0) {
            const Seen &left = m_statement[before - 1];
            // In r = MsgBox(…) the left side is a name too, but answerOf gives 0 for it, so a
            // plain assignment records no comparison.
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
    // The name stands for the whole call in the statement, its arguments left out, so a second
    // MsgBox further on is not taken as opening the statement.
    remember(name);
}

} // namespace

CallsOfCode callsIn(QStringView code, qsizetype most) { return Scanner(code, most).run(); }

MsgBoxCall readMsgBoxCall(QStringView code)
{
    // The limit of 1 stops the scan right after the first call, before any Case lines;
    // comparedAnswers then holds only comparisons written next to the call.
    CallsOfCode found = callsIn(code, 1);
    if (!found.calls.isEmpty())
        return found.calls.first();
    MsgBoxCall none;
    // The offset is -1 because there is no place in the code to point at.
    none.error = { -1, u"there is no MsgBox call in the code"_s };
    return none;
}

} // namespace tarnwell
