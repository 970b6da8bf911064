/*
 * Works out the value of a VBA expression while parsing it, by recursive descent over tokens read
 * a few ahead. expression calls binary, which reads operands through unary and primary and joins
 * them with combine; names go to name, which looks them up as constants or hands a call to
 * function. There are two ways to go without a value: an unknown Value carries its reason upwards
 * and parsing goes on, while fail records an error in m_error and the methods return as soon as
 * they see it.
 */
#include "reader/evaluator.h"

#include "reader/call.h"
#include "reader/constants.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// Both numbers are on the scale of levelOf: binary(level) takes in operators of that level and
// above and leaves the others to its caller. If levelOf is renumbered, these have to follow.
constexpr int kNotOperand = 3;   // Not a = b is Not (a = b)
constexpr int kMinusOperand = 9; // -2 ^ 2 is -(2 ^ 2)

// The operand of Not or of a sign: a text that is a number counts as one; another text stops the
// program.
Value numericOperand(Value v, qsizetype from, qsizetype to)
{
    if (v.is != Value::Is::Text)
        return v;
    // -"12" goes on as the number 12 and ends as -12. A text like "abc" gives an unknown value,
    // not a parse error, because the code is well formed and fails only when it runs.
    if (const auto n = textNumber(v.text))
        return numberValue(*n);
    return unknownValue(from, to, u"which stops the program with a type mismatch"_s);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tokens with lookahead.

const Token &TokenStream::fill(int ahead)
{
    // m_ahead is a ring of four slots, and & 3 wraps the index: with m_first at 3 and one token
    // held, the next goes to (3 + 1) & 3 = 0. So ahead may be 3 at most; beyond that, tokens still
    // waiting would be overwritten.
    while (m_count <= ahead) {
        Token t = m_lexer.next();
        m_sawError = m_sawError || t.kind == TokenKind::Error;
        m_ahead[std::size_t((m_first + m_count) & 3)] = t;
        ++m_count;
    }
    return m_ahead[std::size_t((m_first + ahead) & 3)];
}

// Returns a copy, since the slot of a token that was taken is free to be filled again. A reference
// from peek must likewise not be used once tokens have been taken and read after it.
Token TokenStream::take()
{
    const Token t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Error)
        return t; // the end stays the end
    m_first = (m_first + 1) & 3;
    --m_count;
    // The end of the last token taken, not the start of the next, so the spans built from it leave
    // out the blanks that follow an expression.
    m_lastEnd = t.end;
    return t;
}

// ---------------------------------------------------------------------------------------------
// The parser.

bool Evaluator::atEnd()
{
    // A statement also ends before a colon or an Else on the same line, as in If a Then MsgBox "x"
    // Else MsgBox "y".
    const Token &t = m_tokens.peek();
    return t.kind == TokenKind::LineEnd || t.kind == TokenKind::End || atSymbol(":"_L1) || atKeyword(Keyword::Else)
        || atKeyword(Keyword::End);
}

bool Evaluator::atSymbol(QLatin1StringView symbol, int ahead)
{
    // A symbol has one or two characters; 0 stands for no second one, so that "<" can be told from
    // "<=".
    return isSymbol(m_tokens.peek(ahead), char16_t(symbol[0].unicode()),
        symbol.size() > 1 ? char16_t(symbol[1].unicode()) : char16_t(0));
}

bool Evaluator::atKeyword(Keyword keyword, int ahead) { return isKeyword(m_tokens.peek(ahead), keyword); }

QString Evaluator::found()
{
    if (atEnd())
        return u"the end of the line"_s;
    const Token &t = m_tokens.peek();
    return QStringLiteral("%1 at %2").arg(source(t.start, t.end), where(t.start));
}

void Evaluator::fail(qsizetype at, const QString &message)
{
    // The first error stays. Later ones tend to follow from it, as callers up the chain may
    // stumble over the same token.
    if (!m_error.isEmpty())
        return;
    // A token the lexer could not read is the real cause of whatever the parser then misses, so
    // its message and place win over the ones passed in.
    if (const Diagnostic *lexed = m_tokens.lexError())
        m_error = *lexed;
    else
        m_error = { at, message };
}

Value Evaluator::expression() { return binary(1); }

// Precedence climbing: reads an operand, then takes operators as long as they bind at least as
// tightly as level. The right side is read one level higher, which makes equal operators group to
// the left: in 10 - 4 - 3 the right side of the first minus stops before the second, giving 6 and
// then 3. The same holds for ^, so 2 ^ 3 ^ 2 is 64.
Value Evaluator::binary(int level)
{
    const qsizetype from = m_tokens.peek().start;
    Value left = unary();
    for (;;) {
        if (failed())
            return left;
        const Token &t = m_tokens.peek();
        Op op = Op::None;
        if (t.kind == TokenKind::Symbol) {
            const char16_t second = t.symbol[1];
            switch (t.symbol[0]) {
            case u'=': op = Op::Eq; break;
            case u'<': op = second == u'>' ? Op::Ne : second == u'=' ? Op::Le : Op::Lt; break;
            case u'>': op = second == u'=' ? Op::Ge : Op::Gt; break;
            case u'&': op = Op::Join; break;
            case u'+': op = Op::Add; break;
            case u'-': op = Op::Sub; break;
            case u'\\': op = Op::IntDiv; break;
            case u'*': op = Op::Mul; break;
            case u'/': op = Op::Div; break;
            case u'^': op = Op::Pow; break;
            default: break;
            }
        } else if (t.kind == TokenKind::Name) {
            switch (t.keyword) {
            case Keyword::Or: op = Op::Or; break;
            case Keyword::Xor: op = Op::Xor; break;
            case Keyword::And: op = Op::And; break;
            case Keyword::Mod: op = Op::Mod; break;
            default: break;
            }
        }
        // The operator is left in the stream, where a caller with a lower level picks it up.
        if (op == Op::None || levelOf(op) < level)
            return left;
        m_tokens.take();
        Value right = binary(levelOf(op) + 1);
        if (failed())
            return left;
        const bool wasKnown = left.known() && right.known();
        left = combine(op, std::move(left), std::move(right), from, m_tokens.lastEnd());
        // Only a known result gets the span of the whole operation. An unknown one keeps the span
        // it came with, so that a message can point at the piece that makes it unknown.
        if (wasKnown && left.known()) {
            left.from = from;
            left.to = m_tokens.lastEnd();
        }
    }
}

Value Evaluator::unary()
{
    // Parentheses, signs, Not and arguments nest through this method, so counting here bounds the
    // recursion before the stack runs out. A long a & b & c does not add up, as each operand is
    // finished before the next. Both ways out have to count down again.
    if (++m_depth > kDeepest) {
        const qsizetype at = m_tokens.peek().start;
        fail(at, QStringLiteral("the expression at %1 is nested too deeply to read").arg(where(at)));
        --m_depth;
        return {};
    }
    Value v;
    const qsizetype from = m_tokens.peek().start;
    if (atKeyword(Keyword::Not)) {
        m_tokens.take();
        v = numericOperand(binary(kNotOperand), from, m_tokens.lastEnd());
        // Not works on whole numbers, so a fraction is rounded first, a half to the even side: Not
        // 2.5 becomes Not 2, which is -3.
        if (v.is == Value::Is::Real) {
            const double r = roundHalfEven(v.real);
            v = std::fabs(r) > 9.0e15
                ? unknownValue(from, m_tokens.lastEnd(), u"which stops the program with an overflow"_s)
                : numberValue(std::int64_t(r));
        }
        // The kind is kept: Not True stays a Boolean (-1 becomes 0), and Not 6 is the number -7.
        if (v.is == Value::Is::Number || v.is == Value::Is::Boolean)
            v.number = ~v.number;
    } else if (atSymbol("-"_L1) || atSymbol("+"_L1)) {
        const bool minus = m_tokens.lexer().text(m_tokens.take()) == u"-";
        v = numericOperand(binary(kMinusOperand), from, m_tokens.lastEnd());
        if (minus && v.is == Value::Is::Real)
            v.real = -v.real;
        // A sign makes a number of a Boolean: -True is -(-1), that is 1.
        if (minus && (v.is == Value::Is::Number || v.is == Value::Is::Boolean)) {
            v.is = Value::Is::Number;
            v.number = -v.number;
        }
        // The count of icon terms is signed, so -vbQuestion carries -1 where vbQuestion carries 1.
        if (minus)
            v.iconTerms = std::int8_t(-v.iconTerms);
    } else {
        v = primary();
    }
    if (v.known()) {
        v.from = from;
        v.to = m_tokens.lastEnd();
    }
    --m_depth;
    return v;
}

Value Evaluator::primary()
{
    // A copy, because t is still read after the token has been taken.
    const Token t = m_tokens.peek();
    if (t.kind == TokenKind::Text) {
        m_tokens.take();
        // The two quotes are taken off the length, but a doubled quote inside still counts as two.
        // Testing the source length first saves building a huge text.
        if (t.end - t.start - 2 > kLongestText)
            return unknownValue(t.start, t.end, u"which is longer than any prompt"_s);
        return textValue(m_tokens.lexer().literal(t));
    }
    if (t.kind == TokenKind::Number) {
        m_tokens.take();
        if (t.whole)
            return numberValue(*t.whole);
        return realValue(t.real);
    }
    if (atSymbol("("_L1)) {
        m_tokens.take();
        Value v = expression();
        if (failed())
            return v;
        if (!atSymbol(")"_L1)) {
            fail(m_tokens.peek().start,
                QStringLiteral("expected ) to close the ( at %1, found %2").arg(where(t.start), found()));
            return v;
        }
        m_tokens.take();
        return v;
    }
    // A member of the object of a With block: .Caption, !Field.
    if ((atSymbol("."_L1) || atSymbol("!"_L1)) && m_tokens.peek(1).kind == TokenKind::Name)
        return name();
    if (t.kind != TokenKind::Name) {
        fail(t.start, QStringLiteral("expected a value, found %1").arg(found()));
        return {};
    }
    return name();
}

// A name, perhaps qualified (VBA.vbCrLf, App.Title, MsgBoxStyle.YesNo), perhaps called, and what
// follows a call or an index: txtEdit(i).MaxLength, Range("A1").Value, rs!Name. Only a plain or
// library-qualified name, called once at most, can be a constant or a function of VBA's.
Value Evaluator::name()
{
    const qsizetype from = m_tokens.peek().start;
    // A name that starts with . or ! belongs to the object of a With block, so .vbYes must not be
    // read as VBA's constant; beyondCall starts out true for it.
    const bool member = m_tokens.peek().kind == TokenKind::Symbol;
    if (member)
        m_tokens.take();
    // The parts of the name, as spans; the libraries that hold VBA's own names are passed over.
    // More than two parts is a property of something the program has.
    std::array<Span, 3> parts;
    int count = 0;
    const auto addPart = [&](const Token &part) {
        static const QLatin1StringView libraries[]
            = { "vba"_L1, "interaction"_L1, "strings"_L1, "microsoft"_L1, "visualbasic"_L1 };
        const QStringView text = m_tokens.lexer().text(part);
        // Libraries are passed over only in front of the first real part: VBA.Chr leaves one part,
        // Chr, while in x.Strings the second counts.
        const bool library = count == 0
            && std::any_of(
                std::begin(libraries), std::end(libraries), [&](QLatin1StringView l) { return isName(text, l); });
        // Parts beyond the third are counted but not stored. That is enough, as more than two are
        // turned away before parts is read.
        if (!library && count < int(parts.size()))
            parts[std::size_t(count)] = { part.start, part.end };
        if (!library)
            ++count;
    };
    addPart(m_tokens.take());
    QList<Value> args;
    bool called = false, beyondCall = member;
    for (;;) {
        if ((atSymbol("."_L1) || atSymbol("!"_L1)) && m_tokens.peek(1).kind == TokenKind::Name) {
            beyondCall = beyondCall || called || m_tokens.lexer().text(m_tokens.peek()) == u"!";
            m_tokens.take();
            addPart(m_tokens.take());
        } else if (atSymbol("("_L1)) {
            beyondCall = beyondCall || called;
            called = true;
            // Parsed even where the result can no longer be known, because the stream has to get
            // past the closing parenthesis.
            args = functionArguments();
            if (failed())
                return {};
        } else {
            break;
        }
    }
    const qsizetype to = m_tokens.lastEnd();
    if (beyondCall || count == 0 || count > 2)
        return unknownValue(from, to, atRunTime());
    const QStringView code = m_tokens.lexer().code().text();
    const Span first = parts[0], last = parts[std::size_t(count - 1)];
    // "MsgBoxStyle.YesNo" is looked up as it stands, "MsgBoxStyle . YesNo" without its blanks.
    const QStringView full = code.sliced(first.start, last.end - first.start);
    // By now VBA.Chr(65) has one part and may be VBA's function; Foo.Chr(65) has two and is the
    // program's.
    if (called) {
        if (count > 1)
            return unknownValue(from, to, atRunTime());
        return function(full, args, from, to);
    }
    // Declared outside the if below because key may become a view of it and is used until the end
    // of the method.
    QString spaced;
    QStringView key = full;
    if (count == 2 && last.start != first.end + 1) {
        spaced = code.sliced(first.start, first.end - first.start).toString() + u'.'
            + code.sliced(last.start, last.end - last.start).toString();
        key = spaced;
    }
    if (const Constant *c = findConstant(key)) {
        if (c->otherVba)
            return unknownValue(from, to, u"which is a VBA constant for something else than MsgBox"_s);
        Value v = c->value;
        v.from = from;
        v.to = to;
        return v;
    }
    if (count == 1 && key.startsWith(u"vb"_s, Qt::CaseInsensitive)) {
        // Kept apart from the unknown value, so that misspelt names such as vbYesNoo can be listed
        // with their places.
        m_undefinedVb.append({ from, to });
        return unknownValue(from, to,
            u"which VBA does not define: unless the program declares it, the code does not compile under Option "
            u"Explicit, and without that it is an empty variable"_s);
    }
    return unknownValue(from, to, atRunTime());
}

// The arguments of a function in parentheses, parsed as expressions; the stream stands on "(".
QList<Value> Evaluator::functionArguments()
{
    QList<Value> args;
    m_tokens.take(); // (
    if (atSymbol(")"_L1)) {
        m_tokens.take();
        return args;
    }
    for (;;) {
        // An argument left out (f(a, , b)) is missing: a function of the program's takes it.
        if (atSymbol(","_L1) || atSymbol(")"_L1)) {
            // Its span is empty and lies where the argument would stand. f(a, ) gets one as well,
            // since the loop comes round again after the comma; f() does not.
            Value missing = unknownValue(m_tokens.peek().start, m_tokens.peek().start, atRunTime());
            missing.missing = true;
            args.append(missing);
        } else {
            args.append(expression());
        }
        if (failed())
            return args;
        if (atSymbol(","_L1)) {
            m_tokens.take();
            continue;
        }
        if (atSymbol(")"_L1)) {
            m_tokens.take();
            return args;
        }
        fail(m_tokens.peek().start, QStringLiteral("expected , or ) in the arguments, found %1").arg(found()));
        return args;
    }
}

Value Evaluator::function(QStringView name, const QList<Value> &args, qsizetype from, qsizetype to)
{
    const bool ours = isName(name, "Chr"_L1) || isName(name, "Chr$"_L1) || isName(name, "ChrW"_L1)
        || isName(name, "ChrW$"_L1) || isName(name, "Space"_L1) || isName(name, "Space$"_L1)
        || isName(name, "String"_L1) || isName(name, "String$"_L1);
    for (const Value &a : args) {
        // Tested before known(), since a missing argument is unknown too and would otherwise give
        // the reason of a value that only the running program has.
        if (a.missing)
            return unknownValue(from, to, ours ? u"which stops the program: its arguments are wrong"_s : atRunTime());
        if (!a.known())
            return unknownValue(from, to, a.why);
    }
    // Empty when there is no such argument or it does not convert, so number(0) may be asked
    // before the count of arguments is checked.
    const auto number = [&](int i) -> std::optional<std::int64_t> {
        if (i >= args.size())
            return std::nullopt;
        QString ignored;
        return asLong(args[i], &ignored);
    };
    const auto wrongArguments
        = [&] { return unknownValue(from, to, u"which stops the program: its arguments are wrong"_s); };
    const auto codePage
        = [&] { return unknownValue(from, to, u"which depends on the code page of the system it runs on"_s); };
    const auto tooLong = [&] { return unknownValue(from, to, u"which is longer than any prompt"_s); };
    const bool chr = isName(name, "Chr"_L1) || isName(name, "Chr$"_L1);
    const bool chrW = isName(name, "ChrW"_L1) || isName(name, "ChrW$"_L1);
    if (chr || chrW) {
        const auto code = number(0);
        if (args.size() != 1 || !code)
            return wrongArguments();
        if (chrW) {
            if (*code < -32768 || *code > 65535)
                return wrongArguments();
            // Negative codes are the upper half of the 16-bit range: ChrW(-3) is -3 + 65536 =
            // 65533.
            return textValue(QString(QChar(char16_t(*code < 0 ? *code + 65536 : *code))));
        }
        if (*code < 0 || *code > 255)
            return wrongArguments();
        if (*code > 127)
            return codePage();
        return textValue(QString(QChar(char16_t(*code))));
    }
    if (isName(name, "Space"_L1) || isName(name, "Space$"_L1)) {
        const auto count = number(0);
        if (args.size() != 1 || !count || *count < 0)
            return wrongArguments();
        // Checked before the string is made, so Space(2000000000) costs no memory.
        if (*count > kLongestText)
            return tooLong();
        return textValue(QString(qsizetype(*count), u' '));
    }
    if (isName(name, "String"_L1) || isName(name, "String$"_L1)) {
        const auto count = number(0);
        if (args.size() != 2 || !count || *count < 0)
            return wrongArguments();
        QChar fill;
        // A text gives its first character even when it looks like a number: String(3, "65") is
        // "666", while String(3, 65) is "AAA".
        if (args[1].is == Value::Is::Text) {
            if (args[1].text.isEmpty())
                return wrongArguments();
            fill = args[1].text[0];
        } else {
            const auto code = number(1);
            if (!code || *code < 0 || *code > 255)
                return wrongArguments();
            if (*code > 127)
                return codePage();
            fill = QChar(char16_t(*code));
        }
        if (*count > kLongestText)
            return tooLong();
        return textValue(QString(qsizetype(*count), fill));
    }
    return unknownValue(from, to, atRunTime());
}

} // namespace tarnwell
