/*
 * Finds the first MsgBox call in a piece of Visual Basic and works out, without running it, what
 * box it shows. The code is joined into logical lines, cut into tokens and split into statements;
 * Parser reads the arguments and evaluates them in the same pass. Code that cannot be parsed gives
 * an error, while an argument that parses but has no value that can be worked out becomes an
 * Unknown with its reason. fromArguments turns the values into a MsgBoxCall, meaningOf splits the
 * Buttons number into fields, and readBack matches them to a recipe and writes its statement.
 */
#include "statement/reader.h"

#include "statement/codeforms.h"

#include <QHash>
#include <QList>

#include <array>
#include <limits>
#include <variant>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// ---------------------------------------------------------------------------------------------
// Logical lines: physical lines joined where one ends in a blank and an underscore.

QStringList logicalLines(QStringView code)
{
    // Columns in later messages count in the joined line, not in the line of the file. Code ending
    // in a line end gives one more, empty, line.
    QStringList lines;
    QString current;
    qsizetype i = 0;
    while (i <= code.size()) {
        qsizetype end = i;
        while (end < code.size() && code[end] != u'\n' && code[end] != u'\r')
            ++end;
        QStringView physical = code.sliced(i, end - i);
        // A line end is CR LF, LF or CR alone.
        qsizetype next = end;
        if (next < code.size() && code[next] == u'\r')
            ++next;
        // Takes the LF after a CR as part of the same line end, and also an LF that stands alone.
        if (next < code.size() && code[next] == u'\n' && (next == end || code[next - 1] == u'\r'))
            ++next;
        const QStringView trimmed = physical.trimmed();
        // The blank is required because an underscore may end a name: "total_" does not continue,
        // "total _" does.
        const bool continues = trimmed == u"_"
            || (trimmed.endsWith(u'_') && trimmed.size() >= 2 && trimmed[trimmed.size() - 2].isSpace());
        // On the last line nothing follows to join, so the underscore stays in the text.
        if (continues && end < code.size()) {
            current += physical.left(physical.lastIndexOf(u'_'));
            current += u' ';
        } else {
            current += physical;
            lines.append(current);
            current.clear();
        }
        if (end >= code.size())
            break;
        i = next;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Tokens.

enum class Kind { Name, Text, Number, Symbol, End };

// start and end are half-open and include the quotes of a string, so Parser::source can cut the
// original spelling out of the line. number holds the smallest 64-bit value when a decimal literal
// is not taken as a whole number; primaryAtDepth looks for that mark.
struct Token {
    Kind kind = Kind::End;
    QString text;  // a name as written (type character included), a symbol, a number as written
    QString value; // a string literal's content
    std::int64_t number = 0;
    qsizetype start = 0, end = 0; // in the logical line
};

// With an error set, the list stops where reading stopped and has no End token; without one it
// ends in End, so it is not empty.
struct Tokens {
    QList<Token> list;
    QString error;
};

bool nameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool nameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

QString column(qsizetype at) { return QStringLiteral("column %1").arg(at + 1); }

// A hex or octal literal without a type character is an Integer when it fits 16 bits, else a Long;
// both are two's complement, so &HFFFF is -1 and &H8000& is 32768.
std::int64_t typedLiteral(std::uint64_t raw, QChar type, bool *fits)
{
    *fits = true;
    // Without a type character 16 bits decide: &H7FFF stays 32767, &H8000 becomes -32768, and
    // &H10000 goes on to the Long below. With % a larger value does not fit.
    if (type == u'%' || (type.isNull() && raw <= 0xFFFF)) {
        if (raw > 0xFFFF) {
            *fits = false;
            return 0;
        }
        return raw >= 0x8000 ? std::int64_t(raw) - 0x10000 : std::int64_t(raw);
    }
    if (raw > 0xFFFFFFFFu) {
        *fits = false;
        return 0;
    }
    // &HFFFFFFFF becomes -1 and &H80000000 becomes -2147483648.
    return raw >= 0x80000000u ? std::int64_t(raw) - 0x100000000LL : std::int64_t(raw);
}

Tokens tokenize(const QString &line)
{
    Tokens out;
    const qsizetype n = line.size();
    qsizetype i = 0;
    const auto add = [&](Kind kind, qsizetype start, qsizetype end) {
        Token t;
        t.kind = kind;
        t.start = start;
        t.end = end;
        t.text = line.mid(start, end - start);
        out.list.append(t);
        // The pointer is good only until the next token is appended; the callers use it at once.
        return &out.list.last();
    };
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'\'')
            break; // a comment to the end of the line
        // A string is consumed whole, so an apostrophe, a colon or the word MsgBox within quotes
        // is only content.
        if (c == u'"') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (line[j] == u'"') {
                    // Two quotes in a row are one quote in the content: "a""b" gives a"b.
                    if (j + 1 < n && line[j + 1] == u'"') {
                        value += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += line[j++];
            }
            if (!closed) {
                out.error = QStringLiteral("the string that starts at %1 has no closing quote").arg(column(i));
                return out;
            }
            add(Kind::Text, i, j)->value = value;
            i = j;
            continue;
        }
        // Has to come before the symbols, where the & would be taken as a join and H10 as a name.
        if (c == u'&' && i + 1 < n
            && (line[i + 1] == u'H' || line[i + 1] == u'h' || line[i + 1] == u'O' || line[i + 1] == u'o')) {
            const bool hex = line[i + 1] == u'H' || line[i + 1] == u'h';
            qsizetype j = i + 2;
            std::uint64_t raw = 0;
            bool tooBig = false;
            while (j < n) {
                const char16_t d = line[j].unicode();
                const int digit = d >= u'0' && d <= u'9' ? d - u'0'
                    : d >= u'a' && d <= u'f'             ? d - u'a' + 10
                    : d >= u'A' && d <= u'F'             ? d - u'A' + 10
                                                         : -1;
                if (digit < 0 || digit >= (hex ? 16 : 8))
                    break;
                // Tested before multiplying: a value up to this limit times 16 plus 15 still fits
                // 64 bits. Reading goes on after tooBig so that the message shows the whole
                // number.
                if (raw > (std::numeric_limits<std::uint64_t>::max() >> 4))
                    tooBig = true;
                else
                    raw = raw * (hex ? 16 : 8) + std::uint64_t(digit);
                ++j;
            }
            if (j == i + 2) {
                out.error = QStringLiteral("the number at %1 has no digits after %2").arg(column(i), line.mid(i, 2));
                return out;
            }
            QChar type;
            if (j < n && (line[j] == u'&' || line[j] == u'%'))
                type = line[j++];
            bool fits = !tooBig;
            const std::int64_t value = fits ? typedLiteral(raw, type, &fits) : 0;
            if (!fits) {
                out.error
                    = QStringLiteral("the number %1 at %2 is too large for VBA").arg(line.mid(i, j - i), column(i));
                return out;
            }
            add(Kind::Number, i, j)->number = value;
            i = j;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && line[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && line[j].isDigit())
                ++j;
            bool fraction = false;
            if (j < n && line[j] == u'.') {
                fraction = true;
                ++j;
                while (j < n && line[j].isDigit())
                    ++j;
            }
            if (j < n && (line[j] == u'E' || line[j] == u'e')) {
                qsizetype k = j + 1;
                if (k < n && (line[k] == u'+' || line[k] == u'-'))
                    ++k;
                // E counts as an exponent only with digits after it; otherwise j stays and the E
                // is left for the next token.
                if (k < n && line[k].isDigit()) {
                    fraction = true;
                    j = k;
                    while (j < n && line[j].isDigit())
                        ++j;
                }
            }
            const QString digits = line.mid(i, j - i);
            if (j < n && QStringLiteral("%&!#@").contains(line[j]))
                ++j;
            bool ok = false;
            const double value = digits.toDouble(&ok);
            Token *t = add(Kind::Number, i, j);
            // A point or an exponent marks a fraction even if the value is whole, as in 1.0. Up to
            // 9.0e15 a double holds each whole number exactly, so the conversion below loses
            // nothing.
            if (!ok || fraction || value > 9.0e15) {
                // Not a whole number VBA could pass as Buttons; a text argument gets it as written.
                t->number = std::numeric_limits<std::int64_t>::min();
            } else {
                t->number = std::int64_t(value);
            }
            i = j;
            continue;
        }
        if (nameStart(c)) {
            qsizetype j = i + 1;
            while (j < n && nameChar(line[j]))
                ++j;
            // A type character belongs to the name: Chr$, x%, n& (but "a & b" is a join, and rs!Name
            // is a field of rs).
            if (j < n && QStringLiteral("$%!#@").contains(line[j])
                && !(line[j] == u'!' && j + 1 < n && nameStart(line[j + 1])))
                ++j;
            else if (j < n && line[j] == u'&'
                && (j + 1 >= n || line[j + 1].isSpace() || line[j + 1] == u')' || line[j + 1] == u','))
                ++j;
            // By now an & that ends the name, as in f(n&), is part of it, while the one in a&b is
            // left to be read as a join.
            add(Kind::Name, i, j);
            i = j;
            continue;
        }
        // Tried before the single characters: a := cut into : and = would look like the end of a
        // statement to callInLine.
        static const QString twoChar[]
            = { QStringLiteral(":="), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>") };
        bool matched = false;
        for (const QString &s : twoChar) {
            if (QStringView(line).sliced(i).startsWith(s)) {
                add(Kind::Symbol, i, i + 2);
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("(),.:&+-*/\\^=<>!#").contains(c)) {
            add(Kind::Symbol, i, i + 1);
            ++i;
            continue;
        }
        out.error = QStringLiteral("the character %1 at %2 is not Visual Basic").arg(QString(c), column(i));
        return out;
    }
    Token end;
    end.kind = Kind::End;
    end.start = end.end = n;
    out.list.append(end);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Values of the constant parts of an expression.

constexpr qsizetype kLongestText = 1 << 20;
// Limits how deeply primary may nest through parentheses and arguments, since each step adds the
// whole chain of precedence methods to the stack.
constexpr int kDeepest = 200;

// Text uses text, Number uses number, Unknown uses piece and why. A default Value is Unknown, so
// an empty result returned after a parse error is not mistaken for a constant. notes travel with
// the value through combine.
struct Value {
    enum class Is { Text, Number, Unknown } is = Is::Unknown;
    QString text;
    std::int64_t number = 0;
    // Unknown: the piece of code that makes it so, and why ("which is only known when the program runs").
    QString piece, why;
    QStringList notes;
};

Value textValue(QString text)
{
    Value v;
    v.is = Value::Is::Text;
    v.text = std::move(text);
    return v;
}
Value numberValue(std::int64_t number)
{
    Value v;
    v.is = Value::Is::Number;
    v.number = number;
    return v;
}
Value unknownValue(QString piece, QString why)
{
    Value v;
    v.piece = std::move(piece);
    v.why = std::move(why);
    return v;
}

const QString kAtRunTime = QStringLiteral("which is only known when the program runs");

// The VbMsgBoxStyle constants field by field, each name once: the reader evaluates them and
// meaningOf names a value's fields with them.
constexpr const char *kIconNames[] = { nullptr, "vbCritical", "vbQuestion", "vbExclamation", "vbInformation" };
// The index is the set's number in the style value. kButtonSets must have the same order, since
// meaningOf reads both with one index.
constexpr const char *kSetNames[]
    = { "vbOKOnly", "vbOKCancel", "vbAbortRetryIgnore", "vbYesNoCancel", "vbYesNo", "vbRetryCancel" };
constexpr const char *kDefaultButtonNames[]
    = { "vbDefaultButton1", "vbDefaultButton2", "vbDefaultButton3", "vbDefaultButton4" };
constexpr std::uint32_t kIconStep = 0x10, kDefaultButtonStep = 0x100;
constexpr std::uint32_t kSystemModal = 0x1000;
// Both the constants table and meaningOf go through this list, so a flag added here is evaluated
// by name and named by bit.
constexpr std::pair<std::uint32_t, const char *> kFlagNames[] = { { mb::Help, "vbMsgBoxHelpButton" },
    { 0x10000, "vbMsgBoxSetForeground" }, { 0x80000, "vbMsgBoxRight" }, { 0x100000, "vbMsgBoxRtlReading" } };

struct Named {
    Value value;
    QString note;
};

// The constants VBA knows that a MsgBox call uses. Answers used as styles still run; they are noted.
const QHash<QString, Named> &constants()
{
    // Built once, at the first use. Keys are lower-case because VBA ignores case, so a name must
    // be lowered before it is looked up.
    static const QHash<QString, Named> table = [] {
        QHash<QString, Named> t;
        const auto text = [&t](const char *name, QString value) {
            t.insert(QString::fromLatin1(name).toLower(), { textValue(std::move(value)), QString() });
        };
        text("vbCrLf", QStringLiteral("\r\n"));
        text("vbNewLine", QStringLiteral("\r\n"));
        text("vbCr", QStringLiteral("\r"));
        text("vbLf", QStringLiteral("\n"));
        text("vbTab", QStringLiteral("\t"));
        text("vbBack", QString(QChar(8)));
        text("vbFormFeed", QString(QChar(12)));
        text("vbVerticalTab", QString(QChar(11)));
        text("vbNullString", QString());
        text("vbNullChar", QString(QChar(0)));
        const auto number = [&t](const char *name, std::int64_t value, const QString &note = {}) {
            t.insert(QString::fromLatin1(name).toLower(), { numberValue(value), note });
        };
        for (std::size_t i = 0; i < std::size(kSetNames); ++i)
            number(kSetNames[i], std::int64_t(i));
        // Starts at 1 because entry 0, no icon, has no name.
        for (std::size_t i = 1; i < std::size(kIconNames); ++i)
            number(kIconNames[i], std::int64_t(i * kIconStep));
        for (std::size_t i = 0; i < std::size(kDefaultButtonNames); ++i)
            number(kDefaultButtonNames[i], std::int64_t(i * kDefaultButtonStep));
        number("vbApplicationModal", 0);
        number("vbSystemModal", kSystemModal);
        for (const auto &[bit, name] : kFlagNames)
            number(name, bit);
        // The answers, which still run where a style is wanted.
        for (int answer = int(MessageBoxResult::Ok); answer <= int(MessageBoxResult::No); ++answer) {
            const QString name = answerConstant(MessageBoxResult(answer));
            QString note
                = QStringLiteral("%1 is an answer of MsgBox, not a style: it counts as %2").arg(name).arg(answer);
            // vbCancel is 2 and as a style means kSetNames[2], vbAbortRetryIgnore. vbYes and vbNo,
            // 6 and 7, are past the table and get no such ending.
            if (std::size_t(answer) < std::size(kSetNames))
                note += QStringLiteral(", which is ") + QLatin1StringView(kSetNames[answer]);
            number(name.toLatin1().constData(), answer, note);
        }
        // VBA's True has every bit set, which lets And, Or and Not work on truth values and
        // numbers alike.
        number("True", -1);
        number("False", 0);
        return t;
    }();
    return table;
}

bool isName(const Token &t, QLatin1StringView name)
{
    // A type character is part of the token's text, so MsgBox$ does not match.
    return t.kind == Kind::Name && t.text.compare(name, Qt::CaseInsensitive) == 0;
}
bool isSymbol(const Token &t, QLatin1StringView symbol) { return t.kind == Kind::Symbol && t.text == symbol; }

// The text VBA makes of a value where a text is wanted (a number joined to a text, a number as the prompt).
QString asText(const Value &v) { return v.is == Value::Is::Text ? v.text : QString::number(v.number); }

// A text as the number VBA reads it as, where it reads one.
std::optional<std::int64_t> textNumber(const QString &text)
{
    bool ok = false;
    // Decimal whole numbers only: " 12 " gives 12, while "1.5" and "&H10" give nothing.
    const std::int64_t n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// Recursive descent over the tokens from `from` up to, not including, `to`; each method leaves the
// position after what it has read. A syntax error is put in error and ends the parse, an Unknown
// value does not. The line and the tokens are held by reference and must outlive the parser.
class Parser {
public:
    Parser(const QString &line, const QList<Token> &tokens, qsizetype from, qsizetype to)
        : m_line(line)
        , m_tokens(tokens)
        , m_at(from)
        , m_to(to)
    {
    }

    QString error;

    // Past the end of its range the parser sees an end token, whatever stands there.
    const Token &peek(qsizetype ahead = 0) const
    {
        const qsizetype i = m_at + ahead;
        return i < m_to ? m_tokens[i] : endToken();
    }
    bool atEnd() const { return m_at >= m_to || m_tokens[m_at].kind == Kind::End; }
    // At the end it returns the end token without moving, so the position does not pass the range.
    const Token &take() { return m_at < m_to ? m_tokens[m_at++] : endToken(); }
    const Token &endToken() const
    {
        // Placed where the range stops, so that messages give the right column, for instance that
        // of Else after an argument list cut short.
        m_end.start = m_end.end = m_to < m_tokens.size() ? m_tokens[m_to].start : m_tokens.last().end;
        return m_end;
    }
    qsizetype position() const { return m_at; }

    QString found() const
    {
        if (atEnd())
            return QStringLiteral("the end of the line");
        return QStringLiteral("%1 at %2").arg(peek().text, column(peek().start));
    }
    QString source(qsizetype fromToken, qsizetype toToken) const
    {
        if (toToken <= fromToken)
            return {};
        const qsizetype start = m_tokens[fromToken].start;
        const qsizetype end = m_tokens[toToken - 1].end;
        return m_line.mid(start, end - start);
    }
    void fail(const QString &why)
    {
        // The first error is the cause; later ones may only follow from it.
        if (error.isEmpty())
            error = why;
    }

    Value expression() { return orExpression(); }

private:
    // One level of precedence for operators grouped from the left: 10 - 4 - 3 is combined as 6 -
    // 3. next reads the operands and is the level that binds tighter; names tells operators
    // spelled as words from symbols.
    template <class Next> Value binary(Next next, std::initializer_list<QLatin1StringView> ops, bool names)
    {
        Value left = (this->*next)();
        for (;;) {
            if (!error.isEmpty())
                return left;
            const Token &t = peek();
            QLatin1StringView op;
            for (QLatin1StringView o : ops)
                if (names ? isName(t, o) : isSymbol(t, o))
                    op = o;
            if (op.isEmpty())
                return left;
            const qsizetype opAt = position();
            take();
            Value right = (this->*next)();
            left = combine(op, std::move(left), std::move(right), opAt);
        }
    }

    // From here each method calls the next tighter level: Or and Xor, And, Not, comparisons, &, +
    // and -, Mod, \, * and /, sign, ^. So "a" & 1 + 2 adds first and gives a3.
    Value orExpression() { return binary(&Parser::andExpression, { "Or"_L1, "Xor"_L1 }, true); }
    Value andExpression() { return binary(&Parser::notExpression, { "And"_L1 }, true); }
    Value notExpression()
    {
        if (isName(peek(), "Not"_L1)) {
            take();
            // The recursion takes Not Not x, and since the operand includes comparisons, Not a = b
            // negates the comparison. Flipping all bits turns 0 into -1, False into True.
            Value v = asNumber(notExpression(), QStringLiteral("Not"));
            if (v.is == Value::Is::Number)
                v.number = ~v.number;
            return v;
        }
        return comparison();
    }
    Value comparison()
    {
        return binary(&Parser::concatenation, { "="_L1, "<>"_L1, "<"_L1, ">"_L1, "<="_L1, ">="_L1 }, false);
    }
    Value concatenation() { return binary(&Parser::sum, { "&"_L1 }, false); }
    Value sum() { return binary(&Parser::modulo, { "+"_L1, "-"_L1 }, false); }
    Value modulo() { return binary(&Parser::integerDivision, { "Mod"_L1 }, true); }
    Value integerDivision() { return binary(&Parser::product, { "\\"_L1 }, false); }
    Value product() { return binary(&Parser::negation, { "*"_L1, "/"_L1 }, false); }
    Value negation()
    {
        if (isSymbol(peek(), "-"_L1) || isSymbol(peek(), "+"_L1)) {
            const bool minus = take().text == u'-';
            // The sign applies to a whole power, so -2 ^ 2 is -4.
            Value v = negation();
            if (v.is == Value::Is::Text)
                v = asNumber(std::move(v), QStringLiteral("-"));
            if (minus && v.is == Value::Is::Number)
                v.number = -v.number;
            return v;
        }
        return power();
    }
    Value power() { return binary(&Parser::primary, { "^"_L1 }, false); }

    Value asNumber(Value v, const QString &op)
    {
        if (v.is != Value::Is::Text)
            return v;
        if (const auto n = textNumber(v.text))
            return numberValue(*n);
        return unknownValue(QStringLiteral("\"%1\" %2").arg(v.text, op),
            QStringLiteral("which stops the program with a type mismatch"));
    }

    Value combine(QLatin1StringView op, Value left, Value right, qsizetype opAt)
    {
        // Gathered before the operands change, since asNumber builds new values without notes when
        // it converts a text.
        QStringList notes = left.notes + right.notes;
        const auto withNotes = [&notes](Value v) {
            v.notes = notes;
            return v;
        };
        // An unknown operand makes the result unknown and hands on its own piece and reason, the
        // left one's first.
        if (left.is == Value::Is::Unknown)
            return withNotes(left);
        if (right.is == Value::Is::Unknown)
            return withNotes(right);
        if (op == "&"_L1) {
            // & joins as text whatever the operands are: 1 & 2 gives "12".
            const QString a = asText(left), b = asText(right);
            if (a.size() + b.size() > kLongestText)
                return withNotes(
                    unknownValue(source(opAt - 1, opAt + 2), QStringLiteral("which is longer than any prompt")));
            return withNotes(textValue(a + b));
        }
        // + joins only two texts: "1" + "2" is "12", but "1" + 2 goes on to be added and gives 3.
        if (op == "+"_L1 && left.is == Value::Is::Text && right.is == Value::Is::Text) {
            if (left.text.size() + right.text.size() > kLongestText)
                return withNotes(
                    unknownValue(source(opAt - 1, opAt + 2), QStringLiteral("which is longer than any prompt")));
            return withNotes(textValue(left.text + right.text));
        }
        left = asNumber(std::move(left), QString(op));
        right = asNumber(std::move(right), QString(op));
        if (left.is == Value::Is::Unknown)
            return withNotes(left);
        if (right.is == Value::Is::Unknown)
            return withNotes(right);
        // The arithmetic is done in 64 bits. Whether the result fits a Long is tested later, in
        // fromArguments, for the finished Buttons value.
        const std::int64_t a = left.number, b = right.number;
        std::int64_t r = 0;
        bool overflow = false;
        const auto overflowed = [&] {
            return withNotes(unknownValue(QStringLiteral("%1 %2 %3").arg(a).arg(QString(op)).arg(b),
                QStringLiteral("which stops the program with an overflow")));
        };
        const auto byZero = [&] {
            return withNotes(unknownValue(QStringLiteral("%1 %2 %3").arg(a).arg(QString(op)).arg(b),
                QStringLiteral("which stops the program with a division by zero")));
        };
        if (op == "+"_L1)
            overflow = __builtin_add_overflow(a, b, &r);
        else if (op == "-"_L1)
            overflow = __builtin_sub_overflow(a, b, &r);
        else if (op == "*"_L1)
            overflow = __builtin_mul_overflow(a, b, &r);
        else if (op == "Or"_L1)
            r = a | b;
        else if (op == "Xor"_L1)
            r = a ^ b;
        else if (op == "And"_L1)
            r = a & b;
        else if (op == "="_L1)
            r = a == b ? -1 : 0;
        else if (op == "<>"_L1)
            r = a != b ? -1 : 0;
        else if (op == "<"_L1)
            r = a < b ? -1 : 0;
        else if (op == ">"_L1)
            r = a > b ? -1 : 0;
        else if (op == "<="_L1)
            r = a <= b ? -1 : 0;
        else if (op == ">="_L1)
            r = a >= b ? -1 : 0;
        else if (op == "\\"_L1 || op == "Mod"_L1 || op == "/"_L1) {
            // Division by zero, and the smallest number divided by -1, are undefined in C++, so
            // both are caught before / or % runs.
            if (b == 0)
                return byZero();
            if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
                return overflowed();
            if (op == "/"_L1 && a % b != 0)
                return withNotes(
                    unknownValue(QStringLiteral("%1 / %2").arg(a).arg(b), QStringLiteral("which is no whole number")));
            r = op == "Mod"_L1 ? a % b : a / b;
        } else if (op == "^"_L1) {
            if (b < 0)
                return withNotes(
                    unknownValue(QStringLiteral("%1 ^ %2").arg(a).arg(b), QStringLiteral("which is no whole number")));
            // Powers of 0, 1 and -1 do not overflow, so without these shortcuts the loop below
            // would run b times, however large b is.
            if (a == 0 || a == 1)
                r = b == 0 ? 1 : a;
            else if (a == -1)
                r = b % 2 ? -1 : 1;
            else // any other base overflows within 64 steps
                for (std::int64_t k = 0, product = 1; k < b && !overflow; ++k, r = product)
                    overflow = __builtin_mul_overflow(product, a, &product);
            // The loop does not run when b is 0 and leaves r at 0, while the power 0 gives 1. For
            // 2 ^ 3 it sets r to 2, 4, 8.
            if (a != 0 && a != 1 && a != -1 && b == 0)
                r = 1;
        }
        if (overflow)
            return overflowed();
        return withNotes(numberValue(r));
    }

    // The arguments of a call in parentheses, parsed as expressions; the parser stands on "(".
    QList<Value> callArguments()
    {
        // On an error the list is incomplete, so the caller has to look at error before using it.
        QList<Value> args;
        take(); // (
        if (isSymbol(peek(), ")"_L1)) {
            take();
            return args;
        }
        for (;;) {
            args.append(expression());
            if (!error.isEmpty())
                return args;
            if (isSymbol(peek(), ","_L1)) {
                take();
                continue;
            }
            if (isSymbol(peek(), ")"_L1)) {
                take();
                return args;
            }
            fail(QStringLiteral("expected , or ) in the arguments, found %1").arg(found()));
            return args;
        }
    }

    Value primary()
    {
        if (++m_depth > kDeepest) {
            fail(QStringLiteral("the expression at %1 is nested too deeply to read").arg(column(peek().start)));
            return {};
        }
        Value v = primaryAtDepth();
        --m_depth;
        return v;
    }

    Value primaryAtDepth()
    {
        const qsizetype first = position();
        const Token &t = peek();
        if (t.kind == Kind::Text) {
            take();
            return textValue(t.value);
        }
        if (t.kind == Kind::Number) {
            take();
            // The mark tokenize sets for literals such as 1.5 or 1E3: they parse, but there is no
            // whole number to compute with.
            if (t.number == std::numeric_limits<std::int64_t>::min())
                return unknownValue(t.text, QStringLiteral("which is no whole number"));
            return numberValue(t.number);
        }
        if (isSymbol(t, "("_L1)) {
            take();
            Value v = expression();
            if (error.isEmpty() && !isSymbol(peek(), ")"_L1))
                fail(QStringLiteral("expected ) to close the ( at %1, found %2").arg(column(t.start), found()));
            else
                take();
            return v;
        }
        if (t.kind != Kind::Name) {
            fail(QStringLiteral("expected a value, found %1").arg(found()));
            return {};
        }
        // A name, perhaps qualified (VBA.vbCrLf, App.Title), perhaps called, and what follows a call
        // or an index: txtEdit(i).MaxLength, Range("A1").Value, rs!Name. Only a plain or
        // library-qualified name, called once at most, can be a constant or a function of VBA's.
        QStringList path { take().text };
        // Holds the arguments of the last parentheses only. Anything called or reached after a
        // first call sets beyondCall, so the earlier arguments are not missed.
        QList<Value> args;
        bool called = false, beyondCall = false;
        for (;;) {
            if ((isSymbol(peek(), "."_L1) || isSymbol(peek(), "!"_L1)) && peek(1).kind == Kind::Name) {
                // A member of a call's result, or a field reached with !, cannot be known here:
                // Range("A1").Value depends on the running program. App.Title passes this step and
                // is caught below by the length of path.
                beyondCall = beyondCall || called || peek().text == u'!';
                take();
                path << take().text;
            } else if (isSymbol(peek(), "("_L1)) {
                beyondCall = beyondCall || called;
                called = true;
                args = callArguments();
                if (!error.isEmpty())
                    return {};
            } else {
                break;
            }
        }
        const QString piece = source(first, position());
        if (beyondCall)
            return unknownValue(piece, kAtRunTime);
        // Qualified by the library or the enumeration that holds it, it is the same name.
        static const QStringList qualifiers
            = { QStringLiteral("vba"), QStringLiteral("interaction"), QStringLiteral("strings"),
                  QStringLiteral("constants"), QStringLiteral("vbmsgboxstyle"), QStringLiteral("vbmsgboxresult") };
        // VBA.Constants.vbCrLf shrinks to vbCrLf. The last name is not removed, so a name equal to
        // a qualifier is still looked up.
        while (path.size() > 1 && qualifiers.contains(path.first().toLower()))
            path.removeFirst();
        if (path.size() > 1)
            return unknownValue(piece, kAtRunTime);
        const QString name = path.first().toLower();
        if (!called) {
            const auto it = constants().constFind(name);
            // A name outside the table, such as a variable, ends here; its declaration or
            // assignment elsewhere in the code is not looked for.
            if (it == constants().constEnd())
                return unknownValue(piece, kAtRunTime);
            Value v = it->value;
            if (!it->note.isEmpty())
                v.notes << it->note;
            return v;
        }
        return function(name, args, piece);
    }

    Value function(const QString &name, const QList<Value> &args, const QString &piece)
    {
        // One unknown argument makes the call unknown. The piece becomes the whole call, the
        // reason stays the argument's: Chr(n) is only known when the program runs.
        for (const Value &a : args)
            if (a.is == Value::Is::Unknown)
                return unknownValue(piece, a.why);
        // Nothing for an argument that is missing or is a text without a number in it; Chr("65")
        // works like Chr(65).
        const auto number = [&](int i) -> std::optional<std::int64_t> {
            if (i >= args.size())
                return std::nullopt;
            if (args[i].is == Value::Is::Number)
                return args[i].number;
            return textNumber(args[i].text);
        };
        const auto wrongArguments
            = [&] { return unknownValue(piece, QStringLiteral("which stops the program: its arguments are wrong")); };
        if (name == u"chr" || name == u"chr$" || name == u"chrw" || name == u"chrw$") {
            const bool wide = name.startsWith(u"chrw");
            const auto code = number(0);
            if (args.size() != 1 || !code)
                return wrongArguments();
            if (wide) {
                // The range covers signed and unsigned spellings of 16 bits. ChrW(&HFFFD) arrives
                // as -3, since typedLiteral gave it a sign, and -3 + 65536 is 65533, U+FFFD.
                if (*code < -32768 || *code > 65535)
                    return wrongArguments();
                return textValue(QString(QChar(char16_t(*code < 0 ? *code + 65536 : *code))));
            }
            if (*code < 0 || *code > 255)
                return wrongArguments();
            if (*code > 127)
                return unknownValue(piece, QStringLiteral("which depends on the code page of the system it runs on"));
            return textValue(QString(QChar(char16_t(*code))));
        }
        if (name == u"space" || name == u"space$") {
            const auto count = number(0);
            if (args.size() != 1 || !count || *count < 0)
                return wrongArguments();
            // Tested before the text is built, so a huge count costs no memory.
            if (*count > kLongestText)
                return unknownValue(piece, QStringLiteral("which is longer than any prompt"));
            return textValue(QString(qsizetype(*count), u' '));
        }
        if (name == u"string" || name == u"string$") {
            const auto count = number(0);
            if (args.size() != 2 || !count || *count < 0)
                return wrongArguments();
            QChar fill;
            // Only the first character of a text counts: String(3, "ab") is aaa. A number is a
            // character code instead, so String(3, 45) is ---.
            if (args[1].is == Value::Is::Text) {
                if (args[1].text.isEmpty())
                    return wrongArguments();
                fill = args[1].text[0];
            } else {
                const std::int64_t code = args[1].number;
                if (code < 0 || code > 255)
                    return wrongArguments();
                if (code > 127)
                    return unknownValue(
                        piece, QStringLiteral("which depends on the code page of the system it runs on"));
                fill = QChar(char16_t(code));
            }
            if (*count > kLongestText)
                return unknownValue(piece, QStringLiteral("which is longer than any prompt"));
            return textValue(QString(qsizetype(*count), fill));
        }
        // Functions of VBA that are not evaluated here end up in this line together with the
        // program's own.
        return unknownValue(piece, kAtRunTime);
    }

    const QString &m_line;
    const QList<Token> &m_tokens;
    qsizetype m_at, m_to;
    int m_depth = 0;
    // Mutable so that the const peek can fill it in and return a reference, as it does for a real
    // token.
    mutable Token m_end;
};

// ---------------------------------------------------------------------------------------------
// The call.

enum class Slot { Prompt, Buttons, Title, HelpFile, Context };
constexpr const char *kSlotNames[] = { "Prompt", "Buttons", "Title", "HelpFile", "Context" };

// given stays false for an argument left out or left empty between commas; value is then only the
// default Unknown, without a piece or a reason.
struct Argument {
    bool given = false;
    Value value;
    QString source;
};

QString partName(Slot slot)
{
    switch (slot) {
    case Slot::Prompt: return QStringLiteral("the prompt");
    case Slot::Buttons: return QStringLiteral("Buttons");
    case Slot::Title: return QStringLiteral("the title");
    case Slot::HelpFile: return QStringLiteral("HelpFile");
    case Slot::Context: return QStringLiteral("Context");
    }
    Q_UNREACHABLE();
}

QString unknownInWords(Slot slot, const Argument &arg)
{
    // A lone variable gives "the prompt is x, which ...", a variable inside a longer expression
    // "the prompt holds x, which ...".
    const bool whole = arg.value.piece == arg.source;
    return QStringLiteral("%1 %2 %3, %4")
        .arg(partName(slot), whole ? QStringLiteral("is") : QStringLiteral("holds"), arg.value.piece, arg.value.why);
}

// Parses the arguments of the call: up to `closing` (a ")" token) or to the end of the statement.
std::optional<std::array<Argument, 5>> callArguments(Parser &p, bool parenthesised, QString *error)
{
    std::array<Argument, 5> arguments;
    int positional = 0;
    bool named = false;
    // In parentheses the ) closes the call and is taken, and whatever follows, such as = vbYes
    // Then, is left unread. Without them only the end of the range closes it.
    const auto closes = [&] { return parenthesised ? isSymbol(p.peek(), ")"_L1) : p.atEnd(); };
    if (closes()) {
        if (parenthesised)
            p.take();
        return arguments;
    }
    for (;;) {
        std::optional<Slot> slot;
        // A name counts as an argument's name only when := follows; otherwise it begins an
        // expression.
        if (p.peek().kind == Kind::Name && isSymbol(p.peek(1), ":="_L1)) {
            const Token &name = p.take();
            p.take();
            for (int i = 0; i < 5; ++i)
                if (name.text.compare(QLatin1StringView(kSlotNames[i]), Qt::CaseInsensitive) == 0)
                    slot = Slot(i);
            if (!slot) {
                *error = QStringLiteral("MsgBox has no argument named %1 (at %2)").arg(name.text, column(name.start));
                return std::nullopt;
            }
            named = true;
        } else if (named) {
            *error = QStringLiteral("a positional argument follows a named one at %1").arg(column(p.peek().start));
            return std::nullopt;
        } else {
            if (positional >= 5) {
                *error = QStringLiteral("MsgBox takes five arguments at most; the sixth is at %1")
                             .arg(column(p.peek().start));
                return std::nullopt;
            }
            // Empty positions count too: in MsgBox "a", , "T" the text T lands in slot 2, the
            // title.
            slot = Slot(positional++);
        }
        Argument &arg = arguments[std::size_t(*slot)];
        // Catches a named argument that repeats an earlier one, whether that was named or given by
        // position.
        if (arg.given) {
            *error = QStringLiteral("%1 is given twice").arg(QLatin1StringView(kSlotNames[int(*slot)]));
            return std::nullopt;
        }
        const bool empty = isSymbol(p.peek(), ","_L1) || closes();
        // An empty place is allowed only by position. After a name the expression is read
        // regardless, so Title:= with nothing behind it ends in a parse error.
        if (!empty || named) {
            const qsizetype from = p.position();
            arg.value = p.expression();
            if (!p.error.isEmpty()) {
                *error = p.error;
                return std::nullopt;
            }
            arg.given = true;
            arg.source = p.source(from, p.position());
        }
        if (isSymbol(p.peek(), ","_L1)) {
            p.take();
            continue;
        }
        if (closes()) {
            if (parenthesised)
                p.take();
            return arguments;
        }
        *error = QStringLiteral("expected , %1 after an argument of MsgBox, found %2")
                     .arg(parenthesised ? QStringLiteral("or )") : QStringLiteral("or the end of the statement"),
                         p.found());
        return std::nullopt;
    }
}

MsgBoxCall fromArguments(const std::array<Argument, 5> &args)
{
    MsgBoxCall call;
    const Argument &prompt = args[0], &buttons = args[1], &title = args[2];
    // Only a missing prompt is an error of the call. An unknown prompt, Buttons or title is
    // recorded in its own field, so the rest stays usable.
    if (!prompt.given) {
        call.error = QStringLiteral("the call has no prompt, and VBA refuses MsgBox without one");
        return call;
    }
    if (prompt.value.is == Value::Is::Unknown)
        call.prompt.unknown = unknownInWords(Slot::Prompt, prompt);
    else
        call.prompt.value = asText(prompt.value);

    // Buttons left out means 0, the OK button alone.
    if (!buttons.given) {
        call.buttons.value = 0;
    } else if (buttons.value.is == Value::Is::Unknown) {
        call.buttons.unknown = unknownInWords(Slot::Buttons, buttons);
    } else {
        // A text that reads as a number is accepted: "4" counts as 4.
        std::optional<std::int64_t> n = buttons.value.is == Value::Is::Number ? std::optional(buttons.value.number)
                                                                              : textNumber(buttons.value.text);
        if (!n) {
            call.buttons.unknown
                = QStringLiteral("Buttons is %1, which is no number: the program stops with a type mismatch")
                      .arg(buttons.source);
        } else if (*n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max()) {
            call.buttons.unknown
                = QStringLiteral("Buttons is %1, which is too large for a Long: the program stops with an overflow")
                      .arg(buttons.source);
        } else {
            // Within 32 bits from here on, which the casts in meaningOf rely on.
            call.buttons.value = *n;
        }
        // The same constant may occur twice in a sum and would be noted twice.
        call.notes = buttons.value.notes;
        call.notes.removeDuplicates();
    }

    call.titleGiven = title.given;
    if (title.given) {
        if (title.value.is == Value::Is::Unknown)
            call.title.unknown = unknownInWords(Slot::Title, title);
        else
            call.title.value = asText(title.value);
    }
    call.helpFileGiven = args[3].given;
    call.contextGiven = args[4].given;
    return call;
}

// The call in one statement (tokens [from, to)), if the statement holds one.
std::optional<MsgBoxCall> callInStatement(const QString &line, const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        const Token &t = tokens[i];
        if (!isName(t, "MsgBox"_L1))
            continue;
        // The first token of the call with its qualifier: in VBA.MsgBox it is two before i, so
        // that before looks past the qualifier.
        qsizetype start = i;
        if (i - 2 >= from && isSymbol(tokens[i - 1], "."_L1)) {
            if (!isName(tokens[i - 2], "VBA"_L1) && !isName(tokens[i - 2], "Interaction"_L1))
                continue; // someone else's method of that name
            start = i - 2;
        } else if (i - 1 >= from && isSymbol(tokens[i - 1], "."_L1)) {
            // A dot with no name in front of it in this statement reaches a member of a With
            // block's object.
            continue;
        }
        // What stands before tells how the call is used. At the start of the statement or after
        // Then or Else it is a statement and its arguments may go without parentheses; after Call,
        // = or anything else it must have them.
        const Token *before = start > from ? &tokens[start - 1] : nullptr;
        const bool called = before && isName(*before, "Call"_L1);
        const bool statement = !before || isName(*before, "Then"_L1) || isName(*before, "Else"_L1);
        QString error;
        std::optional<std::array<Argument, 5>> args;
        if (statement) {
            // In If ... Then MsgBox "a" Else ..., the arguments end before Else.
            qsizetype end = i + 1, depth = 0;
            for (; end < to; ++end) {
                if (isSymbol(tokens[end], "("_L1))
                    ++depth;
                else if (isSymbol(tokens[end], ")"_L1))
                    --depth;
                else if (depth == 0 && isName(tokens[end], "Else"_L1))
                    break;
            }
            // Narrows the range for the parser as well, which then sees an end token in place of
            // Else.
            to = end;
        }
        Parser p(line, tokens, i + 1, to);
        if (statement) {
            // MsgBox "x", 1: the arguments run to the end of the statement. MsgBox ("x", 1) is taken
            // as the same call, as interpreters do.
            qsizetype depth = 0, close = -1;
            bool commaInside = false;
            if (isSymbol(p.peek(), "("_L1)) {
                for (qsizetype k = i + 1; k < to; ++k) {
                    if (isSymbol(tokens[k], "("_L1))
                        ++depth;
                    else if (isSymbol(tokens[k], ")"_L1) && --depth == 0) {
                        close = k;
                        break;
                    } else if (depth == 1 && isSymbol(tokens[k], ","_L1))
                        commaInside = true;
                }
            }
            // The parentheses hold the argument list only if they close at the very end and have a
            // comma at their own level. MsgBox ("a"), 1 and MsgBox ("a") are read as starting with
            // an expression in parentheses, and the comma in MsgBox (f(1, 2)) stands at depth 2
            // and does not count.
            const bool wholeInParentheses
                = close >= 0 && commaInside && (close + 1 == to || tokens[close + 1].kind == Kind::End);
            if (wholeInParentheses) {
                p.take();
                args = callArguments(p, true, &error);
            } else {
                args = callArguments(p, false, &error);
            }
        } else {
            if (!isSymbol(p.peek(), "("_L1)) {
                MsgBoxCall call;
                call.error = called
                    ? QStringLiteral("Call MsgBox needs its arguments in parentheses, found %1").arg(p.found())
                    : QStringLiteral("the call has no prompt, and VBA refuses MsgBox without one");
                return call;
            }
            p.take();
            args = callArguments(p, true, &error);
        }
        // A call that cannot be read is still returned, with its error, so the search stops here
        // and does not go on to a later MsgBox.
        if (!args) {
            MsgBoxCall call;
            call.error = error;
            return call;
        }
        return fromArguments(*args);
    }
    return std::nullopt;
}

std::optional<MsgBoxCall> callInLine(const QString &line)
{
    const Tokens tokens = tokenize(line);
    // Set by a name token, so MsgBox in a string or a comment does not count.
    bool mentions = false;
    for (const Token &t : tokens.list)
        mentions = mentions || isName(t, "MsgBox"_L1);
    // A broken line that does not mention MsgBox is passed over, so it does not hide a call
    // further down.
    if (!tokens.error.isEmpty()) {
        // Unbalanced quotes: a call cannot be read on a line that does not tokenize.
        if (!line.contains(QLatin1StringView("msgbox"), Qt::CaseInsensitive))
            return std::nullopt;
        MsgBoxCall call;
        call.error = tokens.error;
        return call;
    }
    if (!mentions)
        return std::nullopt;
    // Statements split at ":"; a line number or a label before the first is passed over.
    qsizetype from = 0;
    const qsizetype last = tokens.list.size() - 1; // the End token
    // A line number has no colon after it, so it has to be skipped here; a label is cut off by its
    // colon and becomes a statement without a call.
    if (tokens.list[0].kind == Kind::Number)
        from = 1;
    while (from < last) {
        qsizetype to = from;
        // := is a symbol of its own and a colon in a string is part of a Text token, so neither
        // splits a statement.
        while (to < last && !isSymbol(tokens.list[to], ":"_L1))
            ++to;
        if (isName(tokens.list[from], "Rem"_L1))
            return std::nullopt; // a comment to the end of the line
        if (auto call = callInStatement(line, tokens.list, from, to))
            return call;
        from = to + 1;
    }
    return std::nullopt;
}

} // namespace

MsgBoxCall readMsgBoxCall(QStringView code)
{
    for (const QString &line : logicalLines(code))
        if (auto call = callInLine(line))
            return *call;
    MsgBoxCall none;
    none.error = QStringLiteral("there is no MsgBox call in the code");
    return none;
}

// ---------------------------------------------------------------------------------------------
// What the number means.

ButtonsMeaning meaningOf(std::int64_t value)
{
    // Cuts the value into fields by mask. A field with a VBA name adds it to parts; one without
    // goes to odd, and an odd icon or button set stays unset. For 52, or 0x34, the icon field 0x30
    // is index 3, vbExclamation, and the set is 4, vbYesNo; default button and modality are 0 and
    // add vbDefaultButton1 and vbApplicationModal.
    ButtonsMeaning m;
    // Keeps the bit pattern of a negative number, so the masks work on it; the value has to fit 32
    // bits.
    const std::uint32_t v = std::uint32_t(std::int32_t(value));
    const std::uint32_t icon = v & mb::IconMask;
    if (icon / kIconStep < std::size(kIconNames)) {
        if (icon)
            m.parts << QLatin1StringView(kIconNames[icon / kIconStep]);
        m.icon = kIconStyles[icon / kIconStep];
    } else {
        m.odd << QStringLiteral("the icon value %1 is no icon").arg(icon);
    }
    const std::uint32_t set = v & mb::ButtonMask;
    if (set < std::size(kSetNames)) {
        m.parts << QLatin1StringView(kSetNames[set]);
        m.buttons = kButtonSets[set];
    } else {
        m.odd << QStringLiteral("the button-set value %1 is above 5, and VBA names no such set").arg(set);
    }
    const std::uint32_t defaultButton = v & 0xF00;
    if (defaultButton / kDefaultButtonStep < std::size(kDefaultButtonNames)) {
        const QLatin1StringView name(kDefaultButtonNames[defaultButton / kDefaultButtonStep]);
        m.parts << name;
        // The first button is the default anyway, so only the others are lost in a recipe's
        // statement.
        if (defaultButton)
            m.beyondRecipes << name;
    } else {
        m.odd << QStringLiteral("the default-button value %1 is no default button").arg(defaultButton);
    }
    const std::uint32_t modality = v & 0x3000;
    if (modality == 0) {
        m.parts << QStringLiteral("vbApplicationModal");
    } else if (modality == kSystemModal) {
        m.parts << QStringLiteral("vbSystemModal");
        m.beyondRecipes << QStringLiteral("vbSystemModal");
    } else {
        m.odd << QStringLiteral("the modality value %1 has no VBA name").arg(modality);
    }
    // The low 14 bits are the four fields above. Known flags are removed one by one, and what is
    // left is odd.
    std::uint32_t rest = v & ~0x3FFFu;
    for (const auto &[bit, name] : kFlagNames) {
        if (!(v & bit))
            continue;
        m.parts << QLatin1StringView(name);
        rest &= ~bit;
        // Help is kept apart because a recipe can show it; the other flags go to the list of what
        // the recipes leave out.
        if (bit == mb::Help)
            m.help = true;
        else
            m.beyondRecipes << QLatin1StringView(name);
    }
    for (std::uint32_t bit = 0x4000; bit; bit <<= 1)
        if (rest & bit)
            m.odd << QStringLiteral("the bit %1 has no VBA name").arg(bit);
    return m;
}

std::optional<BoxChoice> choiceFor(const ButtonsMeaning &m)
{
    // Unset means an odd icon or set value, for which there is no recipe to look up. Odd default
    // buttons, modality or bits do not prevent a choice.
    if (!m.icon || !m.buttons)
        return std::nullopt;
    if (m.help) {
        // Only one recipe shows a Help button.
        if (*m.icon != IconStyle::Critical || *m.buttons != ButtonSet::RetryCancel)
            return std::nullopt;
        return BoxChoice { SpecialStyle::IncludeHelp, ButtonSet::RetryCancel, recipeFor(SpecialStyle::IncludeHelp) };
    }
    return BoxChoice { *m.icon, *m.buttons, recipeFor(*m.buttons, *m.icon) };
}

CallReading readBack(QStringView code)
{
    CallReading r;
    r.call = readMsgBoxCall(code);
    if (!r.call.error.isEmpty()) {
        r.error = r.call.error;
        return r;
    }
    QStringList problems;
    for (const QString *unknown : { &r.call.prompt.unknown, &r.call.buttons.unknown, &r.call.title.unknown })
        if (!unknown->isEmpty())
            problems << *unknown;
    r.odd = r.call.notes;
    if (r.call.buttons.value) {
        r.meaning = meaningOf(*r.call.buttons.value);
        r.odd << r.meaning->odd;
        r.choice = choiceFor(*r.meaning);
        // Without a choice either Help stands with another icon or set, or odd holds the value
        // that has no name, so in the second case the joined list is not empty.
        if (!r.choice)
            r.noStatement = r.meaning->help && r.meaning->odd.isEmpty()
                ? QStringLiteral("none of Tarnwell's statements shows this box: its one Help button comes with "
                                 "vbCritical and vbRetryCancel")
                : QStringLiteral("none of Tarnwell's statements shows this box: %1")
                      .arg(r.meaning->odd.join(QStringLiteral("; ")));
    } else {
        r.noStatement = QStringLiteral("the box is not known before the program runs");
    }
    if (r.choice && !r.call.prompt.value)
        r.noStatement = QStringLiteral("the prompt is not known before the program runs");
    if (r.choice && r.call.prompt.value) {
        // A title left out and an unknown one both become empty; only the unknown one is listed in
        // dropped.
        const QString title = r.call.title.value.value_or(QString());
        r.statement = buildStatement(r.choice->recipe.fragment, *r.call.prompt.value, title, u"\"");
        r.dropped = r.meaning->beyondRecipes;
        if (!r.call.title.unknown.isEmpty())
            r.dropped << QStringLiteral("Title");
        if (r.call.helpFileGiven)
            r.dropped << QStringLiteral("HelpFile");
        if (r.call.contextGiven)
            r.dropped << QStringLiteral("Context");
    }
    // May be set along with a statement: with only the title unknown, the statement is written
    // with an empty title and error still says why the title is missing.
    r.error = problems.join(QStringLiteral("; "));
    return r;
}

QString droppedInWords(const QString &item)
{
    // The keys are the strings that meaningOf puts in beyondRecipes and readBack in dropped; an
    // item not found here is returned without an explanation.
    static const QHash<QString, QString> words = {
        { QStringLiteral("vbDefaultButton2"), QStringLiteral("the second button is the default") },
        { QStringLiteral("vbDefaultButton3"), QStringLiteral("the third button is the default") },
        { QStringLiteral("vbDefaultButton4"), QStringLiteral("the fourth button is the default") },
        { QStringLiteral("vbSystemModal"), QStringLiteral("the box stays above every other window") },
        { QStringLiteral("vbMsgBoxSetForeground"), QStringLiteral("the box comes to the foreground") },
        { QStringLiteral("vbMsgBoxRight"), QStringLiteral("the text is aligned to the right") },
        { QStringLiteral("vbMsgBoxRtlReading"), QStringLiteral("the text reads from right to left") },
        { QStringLiteral("Title"), QStringLiteral("written as an empty title") },
        { QStringLiteral("HelpFile"), QStringLiteral("the help file") },
        { QStringLiteral("Context"), QStringLiteral("the help context") },
    };
    const QString said = words.value(item);
    return said.isEmpty() ? item : item + QStringLiteral(" \u2014 ") + said;
}

} // namespace tarnwell
