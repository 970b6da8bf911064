#include "reader/call.h"

#include "reader/arguments.h"
#include "reader/constants.h"
#include "reader/meaning.h"
#include "reader/search.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

bool endsStatement(const Token &t)
{
    return t.kind == TokenKind::End || t.kind == TokenKind::LineEnd || isSymbol(t, u':') || isKeyword(t, Keyword::Else);
}

// The answer written at `from`: an answer constant (vbYes, VbMsgBoxResult.vbNo, MsgBoxResult.Cancel),
// or a number from 1 to 7 that stands alone (6, but not 6 + 1 nor the 1 of Case 1 To 3).
std::optional<ComparedAnswer> answerAt(const Code &code, qsizetype from)
{
    Lexer lexer(code, from);
    const Token t = lexer.next();
    if (t.kind == TokenKind::Number) {
        if (!t.whole || *t.whole < 1 || *t.whole > 7)
            return std::nullopt;
        const Token after = lexer.next();
        const bool alone = after.kind == TokenKind::Symbol
            ? isSymbol(after, u')') || isSymbol(after, u',') || isSymbol(after, u':') || isSymbol(after, u'=')
                || isSymbol(after, u'<', u'>')
            : !isKeyword(after, Keyword::Mod) && !isKeyword(after, Keyword::To);
        if (!alone)
            return std::nullopt;
        return ComparedAnswer { int(*t.whole), { t.start, t.end }, true };
    }
    if (t.kind != TokenKind::Name)
        return std::nullopt;
    qsizetype end = t.end;
    for (;;) {
        Lexer ahead = lexer;
        const Token dot = ahead.next();
        const Token part = ahead.next();
        if (!isSymbol(dot, u'.') || part.kind != TokenKind::Name)
            break;
        end = part.end;
        lexer = ahead;
    }
    if (const int answer = answerNamed(code.text().sliced(from, end - from)))
        return ComparedAnswer { answer, { from, end }, false };
    return std::nullopt;
}

// The forms a name MsgBox takes, told apart by the tokens before it (and, for one, the token after):
//   Form1.MsgBox "x", rs!MsgBox, .MsgBox (a With block's)        AnotherObjects: no call of VBA's
//   Function MsgBox(…), Private Declare Function MsgBox Lib …    Definition: the program's own MsgBox
//   MsgBox = … at the start of a statement                        ResultAssigned: inside that Function
//   MsgBox "x", 1 at the start of a statement, after Then or Else  Statement (also MsgBox ("x", 1))
//   Call MsgBox("x", 1)                                           Called: parentheses needed
//   r = MsgBox("x", 1), If MsgBox(…) = vbYes, Select Case MsgBox(…)   Function: its answer is used
// Each of the calls may be qualified by VBA, Interaction, VBA.Interaction or
// Microsoft.VisualBasic.Interaction, which makes it VBA's own.
enum class Form { AnotherObjects, Definition, ResultAssigned, Statement, Called, Function };

class Scanner {
public:
    Scanner(QStringView text, qsizetype most, bool everyLine)
        : m_code(text)
        , m_lexer(m_code)
        , m_most(most)
        , m_everyLine(everyLine)
    {
    }

    CallsOfCode run();

private:
    // Where a MsgBox stands in its statement: `back` counts back to the token before it and its
    // qualifiers, `before` is how many tokens of the statement come before them.
    struct Place {
        int back = 1;
        qsizetype before = 0;
        bool qualified = false;
    };
    // An answer kept in a variable: r = MsgBox(…).
    struct KeptAnswer {
        Span name;
        qsizetype call;
    };

    QStringView text(const Span &s) const { return m_code.text().sliced(s.start, s.end - s.start); }
    // The token `back` places before the one being read, in this statement; null before its start.
    const Token *seen(qsizetype back) const
    {
        if (back <= 0 || back > std::min<qsizetype>(m_tokensInStatement, kRecent))
            return nullptr;
        return &m_recent[std::size_t(m_tokensInStatement - back) % kRecent];
    }
    bool seenKeyword(qsizetype back, Keyword k) const
    {
        const Token *t = seen(back);
        return t && isKeyword(*t, k);
    }
    bool seenSymbol(qsizetype back, char16_t first, char16_t second = 0) const
    {
        const Token *t = seen(back);
        return t && isSymbol(*t, first, second);
    }
    void newStatement() { m_tokensInStatement = 0; }
    void remember(const Token &t)
    {
        m_recent[std::size_t(m_tokensInStatement) % kRecent] = t;
        ++m_tokensInStatement;
    }
    Token peekAfter(const Token &t) const
    {
        Lexer ahead(m_code, t.end);
        return ahead.next();
    }

    void directive();
    void skipFalseBlock();
    void caseStatement();
    void lexError(const Token &t);
    qsizetype quietUntil(qsizetype from);

    void msgBox(const Token &name);
    Place placeOf() const;
    Form formOf(const Token &name, const Place &place) const;
    void definition(const Token &name, const Place &place);
    std::optional<Arguments> statementArguments(Evaluator &e, TokenStream &tokens);
    std::optional<Arguments> parenthesisedArguments(Evaluator &e, TokenStream &tokens, Form form, const Token &name);
    void refused(MsgBoxCall &call, const Evaluator &e, const Token &name);
    void comparedBeside(MsgBoxCall &call, const Place &place, Evaluator &e, TokenStream &tokens);
    bool assignedAlone(const Place &place, Evaluator &e) const;

    std::optional<ComparedAnswer> leftOperand(qsizetype back) const;
    const KeptAnswer *kept(const Token &t) const;
    void keptAnswerName(const Token &t);

    Code m_code;
    Lexer m_lexer;
    qsizetype m_most;
    bool m_everyLine;
    CallsOfCode m_out;
    // The last tokens of the statement, as many as decide what a MsgBox after them is.
    static constexpr qsizetype kRecent = 8;
    std::array<Token, kRecent> m_recent;
    qsizetype m_tokensInStatement = 0;
    qsizetype m_lineStart = 0;
    QList<qsizetype> m_selects; // for each open Select Case, the call it tests, or -1
    QList<KeptAnswer> m_kept;   // the variables holding a call's answer in this procedure
};

// Whether the line (without its line end) ends as one that goes on: an underscore last, but for
// what may be blanks. Taken widely: a name that ends in _ counts too.
bool mayContinue(QStringView line)
{
    qsizetype k = line.size();
    while (k > 0
        && (line[k - 1] == u' ' || line[k - 1] == u'\t' || line[k - 1] == u'\v' || line[k - 1] == u'\f'
            || line[k - 1].unicode() > 0x7F))
        --k;
    return k > 0 && line[k - 1] == u'_';
}

// From a statement's start where nothing read before matters to what follows (no answer kept in a
// variable, no Select Case open: the code's start, past an End Sub, between a procedure's calls),
// the start of the next statement that may matter: one on a line that names MsgBox or holds a
// directive, or the Select Case that such a line stands in. The code between holds no call and
// leaves nothing behind, so it need not be read token by token. Past the last of those, the
// code's end.
qsizetype Scanner::quietUntil(qsizetype from)
{
    const QStringView code = m_code.text();
    const char16_t *const text = code.utf16();
    const qsizetype n = code.size();
    // A character that makes a name of the letters beside it; one beyond ASCII is taken as not
    // (it may be a blank), so that a Select beside it counts as one.
    const auto nameChar = [&](qsizetype i) {
        const char16_t c = text[i];
        return (char16_t(c | 0x20) >= u'a' && char16_t(c | 0x20) <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    const auto blankAt = [&](qsizetype i) { return i < n && (text[i] == u' ' || text[i] == u'\t'); };
    // The line before the one that starts at `start` (not before `from`), without its line end.
    const auto lineBefore = [&](qsizetype start, qsizetype *lineStart) {
        const qsizetype end
            = start >= 2 && text[start - 1] == u'\n' && text[start - 2] == u'\r' ? start - 2 : start - 1;
        *lineStart = std::max(lineStartOf(text, end), from);
        return code.sliced(*lineStart, end - *lineStart);
    };
    // MsgBox (found by its ox), Select (by its ec) and # first on its line (a # elsewhere is a
    // date, a file number or a type), in one look at the characters. A Select Case read with the
    // lines passed over opens a block that the line with MsgBox may stand in: counted, with End
    // Select alone at a line's start closing one (taken narrowly, so that a block is never thought
    // closed when it is not).
    qsizetype stop = n, depth = 0, opened = -1;
    LineStarts<char16_t> starts(text, from);
    static constexpr CharacterPair kLandmarks[3] = { { 'o', 'x' }, { 'e', 'c' }, { '#', 0 } };
    for (qsizetype at = from; stop == n && (at = findPairs(text, at, n, kLandmarks)) >= 0; ++at) {
        if (text[at] == u'#') {
            qsizetype first = std::max(starts.of(at), from);
            while (first < at && (text[first] == u' ' || text[first] == u'\t'))
                ++first;
            if (first == at)
                stop = depth > 0 ? opened : at;
        } else if ((text[at] | 0x20) == u'o') {
            if (at - 4 >= from && wordAt(text + at - 4, text + n, u"msgbox"))
                stop = depth > 0 ? opened : at - 4;
        } else if ((text[at] | 0x20) == u'e' && at - 3 >= from && wordAt(text + at - 3, text + n, u"select")) {
            const qsizetype word = at - 3, after = word + 6;
            if ((word > 0 && (nameChar(word - 1) || text[word - 1] == u'.')) || (after < n && nameChar(after)))
                continue; // part of another name, or another object's Select
            const qsizetype lineStart = std::max(starts.of(word), from);
            qsizetype first = lineStart;
            while (blankAt(first))
                ++first;
            qsizetype endWord = first + 3;
            const bool closes = wordAt(text + first, text + n, u"end") && blankAt(endWord) &&
                [&] {
                    while (blankAt(endWord))
                        ++endWord;
                    return endWord == word;
                }()
                && (after == n || text[after] == u' ' || text[after] == u'\t' || text[after] == u'\r'
                    || text[after] == u'\n' || text[after] == u'\'' || text[after] == u':')
                && [&] {
                       qsizetype previousStart;
                       return lineStart == from || !mayContinue(lineBefore(lineStart, &previousStart));
                   }();
            if (closes)
                depth = std::max<qsizetype>(depth - 1, 0);
            else if (depth++ == 0)
                opened = word;
        }
    }
    if (stop == n)
        return n;
    // Back to the start of the statement it is in: over the lines before it that go on into it.
    qsizetype start = std::max(lineStartOf(text, stop), from);
    while (start > from) {
        qsizetype previousStart;
        if (!mayContinue(lineBefore(start, &previousStart)))
            break;
        start = previousStart;
    }
    return start;
}

CallsOfCode Scanner::run()
{
    bool lineStart = true;
    if (!m_everyLine)
        m_lexer = Lexer(m_code, m_lineStart = quietUntil(0));
    while (m_most < 0 || m_out.calls.size() < m_most) {
        const Token t = m_lexer.next();
        if (t.kind == TokenKind::End)
            break;
        if (t.kind == TokenKind::Error) {
            lexError(t);
            lineStart = true;
            newStatement();
            continue;
        }
        if (t.kind == TokenKind::LineEnd) {
            lineStart = true;
            m_lineStart = !m_everyLine && m_kept.isEmpty() && m_selects.isEmpty() ? quietUntil(t.end) : t.end;
            if (m_lineStart != t.end)
                m_lexer = Lexer(m_code, m_lineStart);
            newStatement();
            continue;
        }
        if (isSymbol(t, u':')) {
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
        if (first && isKeyword(t, Keyword::Rem)) {
            m_lexer.skipLine();
            m_lineStart = m_lexer.position();
            lineStart = true;
            newStatement();
            continue;
        }
        if (first && isSymbol(t, u'#')) {
            directive();
            lineStart = true;
            newStatement();
            continue;
        }
        if (first && isKeyword(t, Keyword::Case) && !m_selects.isEmpty()) {
            remember(t);
            caseStatement();
            continue;
        }
        switch (t.kind == TokenKind::Name ? t.keyword : Keyword::None) {
        case Keyword::Select:
            if (first)
                m_selects.append(-1);
            else if (seenKeyword(1, Keyword::End) && m_tokensInStatement == 1 && !m_selects.isEmpty())
                m_selects.removeLast();
            break;
        case Keyword::Sub:
        case Keyword::Function:
        case Keyword::Property:
            // A procedure ends (End Sub) or begins: the answers kept in its variables are gone, and
            // so is any Select Case left open.
            if (!seenKeyword(1, Keyword::Exit))
                m_kept.clear();
            if (seenKeyword(1, Keyword::End) && m_tokensInStatement == 1)
                m_selects.clear();
            break;
        case Keyword::MsgBox: msgBox(t); continue;
        case Keyword::None:
            if (t.kind == TokenKind::Name && !m_kept.isEmpty())
                keptAnswerName(t);
            break;
        default: break;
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
    const bool never = words.size() == 3 && isKeyword(words[0], Keyword::If) && isKeyword(words[2], Keyword::Then)
        && (isKeyword(words[1], Keyword::False) || (words[1].kind == TokenKind::Number && words[1].whole == 0));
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
        if (isSymbol(t, u'#')) {
            last = m_lexer.next();
            const Keyword k = last.kind == TokenKind::Name ? last.keyword : Keyword::None;
            if (k == Keyword::If) {
                ++depth;
            } else if ((k == Keyword::End || k == Keyword::EndIf) && depth-- == 0) {
                m_lexer.skipLine();
                m_lineStart = m_lexer.position();
                return;
            } else if ((k == Keyword::Else || k == Keyword::ElseIf) && depth == 0) {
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
    // Case vbYes, Case vbNo, vbCancel, Case Is = vbRetry, Case 6, 7: the answers the tested call is
    // compared with. A constant counts wherever it stands; a number only as an item of its own.
    const qsizetype tested = m_selects.last();
    bool itemStart = true;
    for (;;) {
        const Token t = m_lexer.next();
        if (t.kind == TokenKind::End || t.kind == TokenKind::LineEnd || t.kind == TokenKind::Error
            || isSymbol(t, u':')) {
            m_lexer = Lexer(m_code, t.start);
            return;
        }
        const bool atItem = itemStart;
        itemStart = isSymbol(t, u',');
        if (isKeyword(t, Keyword::Is)) {
            const Token op = peekAfter(t);
            if (isSymbol(op, u'=') || isSymbol(op, u'<', u'>')) {
                m_lexer.next();
                itemStart = true;
            }
            continue;
        }
        if (tested < 0 || !(t.kind == TokenKind::Name || (atItem && t.kind == TokenKind::Number)))
            continue;
        if (const std::optional<ComparedAnswer> answer = answerAt(m_code, t.start)) {
            m_out.calls[tested].comparedAnswers.append(*answer);
            // A qualified name (VbMsgBoxResult.vbYes) is one answer: go past it.
            TokenStream past(m_code, t.start);
            Evaluator e(past);
            e.expression();
            m_lexer = Lexer(m_code, past.lastEnd());
        }
    }
}

const Scanner::KeptAnswer *Scanner::kept(const Token &t) const
{
    const QStringView name = text({ t.start, t.end });
    for (const KeptAnswer &k : m_kept)
        if (k.name.end - k.name.start == name.size() && text(k.name).compare(name, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

void Scanner::keptAnswerName(const Token &t)
{
    // r = …, If x Then r = …, Let r = …: a new value, and the answer it held is gone.
    const bool assigned = isSymbol(peekAfter(t), u'=')
        && (m_tokensInStatement == 0 || seenKeyword(1, Keyword::Then) || seenKeyword(1, Keyword::Else)
            || (m_tokensInStatement == 1 && seenKeyword(1, Keyword::Let)));
    const KeptAnswer *k = kept(t);
    if (!k)
        return;
    if (assigned) {
        m_kept.removeAt(k - m_kept.constData());
        return;
    }
    const qsizetype call = k->call;
    if (m_tokensInStatement == 2 && seenKeyword(1, Keyword::Case) && seenKeyword(2, Keyword::Select)
        && endsStatement(peekAfter(t))) {
        m_selects.last() = call; // Select Case r
        return;
    }
    // If r = vbYes, ElseIf r <> 6, If vbNo = r.
    Lexer ahead(m_code, t.end);
    const Token op = ahead.next();
    if (isSymbol(op, u'=') || isSymbol(op, u'<', u'>')) {
        const Token right = ahead.next();
        if (const std::optional<ComparedAnswer> answer = answerAt(m_code, right.start))
            m_out.calls[call].comparedAnswers.append(*answer);
    }
    if (seenSymbol(1, u'=') || seenSymbol(1, u'<', u'>'))
        if (const std::optional<ComparedAnswer> answer = leftOperand(2))
            m_out.calls[call].comparedAnswers.append(*answer);
}

std::optional<ComparedAnswer> Scanner::leftOperand(qsizetype back) const
{
    // The answer left of a comparison, unless it is the last term of a sum (x + 6 = r).
    const Token *t = seen(back);
    const Token *before = seen(back + 1);
    if (!t || (before && before->kind == TokenKind::Symbol && !isSymbol(*before, u'.') && !isSymbol(*before, u'('))
        || (before && isKeyword(*before, Keyword::Mod)))
        return std::nullopt;
    return answerAt(m_code, t->start);
}

Scanner::Place Scanner::placeOf() const
{
    // VBA.MsgBox, Interaction.MsgBox, VBA.Interaction.MsgBox are VBA's; obj.MsgBox is another's.
    Place p;
    while (seenSymbol(p.back, u'.')
        && (seenKeyword(p.back + 1, Keyword::Vba) || seenKeyword(p.back + 1, Keyword::Interaction)
            || seenKeyword(p.back + 1, Keyword::Microsoft) || seenKeyword(p.back + 1, Keyword::VisualBasic))) {
        p.back += 2;
        p.qualified = true;
    }
    p.before = m_tokensInStatement - (p.back - 1);
    return p;
}

Form Scanner::formOf(const Token &name, const Place &place) const
{
    if (seenSymbol(place.back, u'.') || seenSymbol(place.back, u'!'))
        return Form::AnotherObjects;
    if (seenKeyword(place.back, Keyword::Function) || seenKeyword(place.back, Keyword::Sub))
        return Form::Definition;
    if (place.before == 0)
        return isSymbol(peekAfter(name), u'=') ? Form::ResultAssigned : Form::Statement;
    if (seenKeyword(place.back, Keyword::Then) || seenKeyword(place.back, Keyword::Else))
        return Form::Statement;
    if (seenKeyword(place.back, Keyword::Call))
        return Form::Called;
    return Form::Function;
}

void Scanner::definition(const Token &name, const Place &place)
{
    MsgBoxDefinition d;
    d.offset = name.start;
    d.kind = seenKeyword(place.back, Keyword::Sub) ? MsgBoxDefinition::Kind::Sub : MsgBoxDefinition::Kind::Function;
    for (qsizetype back = place.back + 1; seen(back); ++back) {
        if (seenKeyword(back, Keyword::Declare))
            d.kind = MsgBoxDefinition::Kind::Declare;
        if (seenKeyword(back, Keyword::Private))
            d.isPrivate = true;
    }
    m_out.definitionRecords.append(d);
    m_out.definitions.append(d.offset);
}

std::optional<Arguments> Scanner::statementArguments(Evaluator &e, TokenStream &tokens)
{
    // MsgBox "x", 1: the arguments run to the end of the statement. MsgBox ("x", 1) is taken as the
    // same call, as interpreters do: parentheses that hold a comma and close the statement.
    bool whole = false;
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
                whole = comma && endsStatement(ahead.next());
                break;
            } else if (depth == 1 && isSymbol(t, u',')) {
                comma = true;
            }
        }
    }
    if (whole)
        tokens.take();
    return msgBoxArguments(e, whole);
}

std::optional<Arguments> Scanner::parenthesisedArguments(
    Evaluator &e, TokenStream &tokens, Form form, const Token &name)
{
    if (!e.atSymbol("("_L1)) {
        if (form == Form::Called)
            e.fail(tokens.peek().start,
                QStringLiteral("Call MsgBox needs its arguments in parentheses, found %1").arg(e.found()));
        else
            e.fail(name.start, u"the call has no prompt, and VBA refuses MsgBox without one"_s);
        return std::nullopt;
    }
    tokens.take();
    return msgBoxArguments(e, true);
}

void Scanner::refused(MsgBoxCall &call, const Evaluator &e, const Token &name)
{
    call.error = e.error();
    // The rest of a line that did not read is not looked into.
    Lexer rest(m_code, std::max(e.error().offset, name.end));
    rest.skipLine();
    call.end = rest.position();
    m_out.calls.append(call);
    m_lexer = Lexer(m_code, call.end);
    m_lineStart = call.end;
    newStatement();
}

void Scanner::comparedBeside(MsgBoxCall &call, const Place &place, Evaluator &e, TokenStream &tokens)
{
    // If vbYes = MsgBox(…), If 6 = MsgBox(…), If MsgBox(…) <> vbNo, If MsgBox(…) = 6.
    if (seenSymbol(place.back, u'=') || seenSymbol(place.back, u'<', u'>'))
        if (const std::optional<ComparedAnswer> answer = leftOperand(place.back + 1))
            call.comparedAnswers.append(*answer);
    if (e.atSymbol("="_L1) || e.atSymbol("<>"_L1))
        if (const std::optional<ComparedAnswer> answer = answerAt(m_code, tokens.peek(1).start))
            call.comparedAnswers.append(*answer);
}

bool Scanner::assignedAlone(const Place &place, Evaluator &e) const
{
    // r = MsgBox(…) as a statement of its own (also after Then or Let): r holds the answer.
    const Token *target = seen(place.back + 1);
    if (!seenSymbol(place.back, u'=') || !target || target->kind != TokenKind::Name || target->keyword != Keyword::None
        || !e.atEnd())
        return false;
    return place.before == 2 || seenKeyword(place.back + 2, Keyword::Then) || seenKeyword(place.back + 2, Keyword::Else)
        || (place.before == 3 && seenKeyword(place.back + 2, Keyword::Let));
}

void Scanner::msgBox(const Token &name)
{
    const Place place = placeOf();
    const Form form = formOf(name, place);
    switch (form) {
    case Form::AnotherObjects:
    case Form::ResultAssigned: remember(name); return;
    case Form::Definition:
        definition(name, place);
        remember(name);
        return;
    case Form::Statement:
    case Form::Called:
    case Form::Function: break;
    }

    MsgBoxCall call;
    call.offset = name.start;
    call.qualified = place.qualified;
    TokenStream tokens(m_code, name.end);
    Evaluator e(tokens);
    const std::optional<Arguments> args
        = form == Form::Statement ? statementArguments(e, tokens) : parenthesisedArguments(e, tokens, form, name);
    if (e.failed()) {
        refused(call, e, name);
        return;
    }
    // A MsgBox with nothing after it has taken no token: it still ends past its name.
    call.end = std::max(tokens.lastEnd(), name.end);
    bindSlots(tokens.lexer(), *args, call);
    if (call.buttons.value || args->at(1).given) {
        for (const auto &[from, to] : e.undefinedVbNames())
            if (args->at(1).given && from >= args->at(1).source.start && to <= args->at(1).source.end)
                call.undefinedConstants.append({ from, to });
    }
    const qsizetype index = m_out.calls.size();
    if (form == Form::Function) {
        comparedBeside(call, place, e, tokens);
        if (seenKeyword(place.back, Keyword::Case) && seenKeyword(place.back + 1, Keyword::Select)
            && !m_selects.isEmpty())
            m_selects.last() = index;
        if (assignedAlone(place, e)) {
            const Token &target = *seen(place.back + 1);
            m_kept.append({ { target.start, target.end }, index });
        }
    }
    m_out.calls.append(call);
    // Go on after the call: what follows it on the line may hold another.
    m_lexer = Lexer(m_code, call.end);
    remember(name);
}

} // namespace

CallsOfCode callsIn(QStringView code, qsizetype most) { return Scanner(code, most, false).run(); }

CallsOfCode callsInEveryLine(QStringView code) { return Scanner(code, -1, true).run(); }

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
