#include "reader/evaluator.h"

#include "reader/call.h"
#include "reader/meaning.h"
#include "statement/codeforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// ---------------------------------------------------------------------------------------------
// The constants, looked up by their lower-case ASCII name without building a string.

struct Constant {
    Value value;
    bool otherVba = false; // a constant VBA has for something else than MsgBox
};

class ConstantTable {
public:
    ConstantTable()
    {
        const auto text = [this](const char *name, QString value) {
            Value v;
            v.is = Value::Is::Text;
            v.text = std::move(value);
            add(name, v);
        };
        for (const char *prefix : { "", "constants." }) {
            const auto p = [prefix](const char *name) { return std::string(prefix) + name; };
            text(p("vbcrlf").c_str(), u"\r\n"_s);
            text(p("vbnewline").c_str(), u"\r\n"_s);
            text(p("vbcr").c_str(), u"\r"_s);
            text(p("vblf").c_str(), u"\n"_s);
            text(p("vbtab").c_str(), u"\t"_s);
            text(p("vbback").c_str(), QString(QChar(8)));
            text(p("vbformfeed").c_str(), QString(QChar(12)));
            text(p("vbverticaltab").c_str(), QString(QChar(11)));
            text(p("vbnullstring").c_str(), QString());
            text(p("vbnullchar").c_str(), QString(QChar(0)));
        }
        // VB.NET's names for the same characters.
        text("controlchars.crlf", u"\r\n"_s);
        text("controlchars.newline", u"\r\n"_s);
        text("environment.newline", u"\r\n"_s);
        text("controlchars.cr", u"\r"_s);
        text("controlchars.lf", u"\n"_s);
        text("controlchars.tab", u"\t"_s);
        text("controlchars.back", QString(QChar(8)));
        text("controlchars.formfeed", QString(QChar(12)));
        text("controlchars.verticaltab", QString(QChar(11)));
        text("controlchars.nullchar", QString(QChar(0)));
        text("controlchars.quote", u"\""_s);

        const auto number = [this](const std::string &name, std::int64_t n, int answer = 0, int icon = 0) {
            Value v;
            v.is = Value::Is::Number;
            v.number = n;
            if (answer)
                v.answers = std::uint8_t(1u << answer);
            if (icon) {
                v.iconTerms = 1;
                v.icons = { std::uint8_t(icon), 0 };
            }
            add(name, v);
        };
        for (const StyleConstant &c : styleConstants()) {
            const int icon = c.field == StyleField::Icon ? int(c.value / mb::IconError) : 0;
            for (const char *prefix : { "", "vbmsgboxstyle.", "constants." })
                number(prefix + lower(c.name), c.value, 0, icon);
        }
        // VB.NET's MsgBoxStyle holds the same values under its own names.
        static constexpr std::pair<const char *, std::uint32_t> netStyles[] = { { "okonly", 0 }, { "okcancel", 1 },
            { "abortretryignore", 2 }, { "yesnocancel", 3 }, { "yesno", 4 }, { "retrycancel", 5 },
            { "critical", mb::IconError }, { "question", mb::IconQuestion }, { "exclamation", mb::IconWarning },
            { "information", mb::IconInformation }, { "defaultbutton1", 0 }, { "defaultbutton2", 0x100 },
            { "defaultbutton3", 0x200 }, { "applicationmodal", 0 }, { "systemmodal", mb::SystemModal },
            { "msgboxhelp", mb::Help }, { "msgboxsetforeground", mb::SetForeground }, { "msgboxright", mb::Right },
            { "msgboxrtlreading", mb::RtlReading } };
        for (const auto &[name, value] : netStyles) {
            const bool icon = (value & mb::IconMask) == value && value;
            number(std::string("msgboxstyle.") + name, value, 0, icon ? int(value / mb::IconError) : 0);
        }
        static constexpr const char *netAnswers[] = { "ok", "cancel", "abort", "retry", "ignore", "yes", "no" };
        for (int answer = int(MessageBoxResult::Ok); answer <= int(MessageBoxResult::No); ++answer) {
            const std::string name = lower(answerConstant(MessageBoxResult(answer)).toStdString());
            for (const char *prefix : { "", "vbmsgboxresult.", "constants." })
                number(prefix + name, answer, answer);
            number(std::string("msgboxresult.") + netAnswers[answer - 1], answer, answer);
        }
        for (const char *name : { "true", "false" }) {
            Value v;
            v.is = Value::Is::Boolean;
            v.number = name[0] == 't' ? -1 : 0;
            add(name, v);
        }
        // VBA's other constants: known to VBA, but none of MsgBox's.
        for (const char *name : { "vbblack", "vbred", "vbgreen", "vbyellow", "vbblue", "vbmagenta", "vbcyan", "vbwhite",
                 "vbbinarycompare", "vbtextcompare", "vbdatabasecompare", "vbusecompareoption", "vbempty", "vbnull",
                 "vbinteger", "vblong", "vbsingle", "vbdouble", "vbcurrency", "vbdate", "vbstring", "vbobject",
                 "vberror", "vbboolean", "vbvariant", "vbdataobject", "vbdecimal", "vbbyte", "vblonglong",
                 "vbuserdefinedtype", "vbarray", "vbsunday", "vbmonday", "vbtuesday", "vbwednesday", "vbthursday",
                 "vbfriday", "vbsaturday", "vbusesystem", "vbusesystemdayofweek", "vbfirstjan1", "vbfirstfourdays",
                 "vbfirstfullweek", "vbgeneraldate", "vblongdate", "vbshortdate", "vblongtime", "vbshorttime",
                 "vbuppercase", "vblowercase", "vbpropercase", "vbwide", "vbnarrow", "vbkatakana", "vbhiragana",
                 "vbunicode", "vbfromunicode", "vbnormal", "vbreadonly", "vbhidden", "vbsystem", "vbvolume",
                 "vbdirectory", "vbarchive", "vbalias", "vbmethod", "vbget", "vblet", "vbset", "vbobjecterror",
                 "vbtrue", "vbfalse", "vbusedefault", "vbhide", "vbnormalfocus", "vbminimizedfocus", "vbmaximizedfocus",
                 "vbnormalnofocus", "vbminimizednofocus", "vbcalgreg", "vbcalhijri" })
            m_entries.push_back({ name, Constant { Value {}, true } });
        std::sort(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    // The constant of a name, qualified or not ("vbYesNo", "MsgBoxStyle.YesNo"), in any case.
    const Constant *find(QStringView name) const
    {
        char buffer[64];
        if (name.size() >= qsizetype(sizeof buffer))
            return nullptr;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            if (c > 0x7F)
                return nullptr;
            buffer[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        const std::string_view key(buffer, std::size_t(name.size()));
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
            [](const auto &entry, std::string_view k) { return std::string_view(entry.first) < k; });
        return it != m_entries.end() && it->first == key ? &it->second : nullptr;
    }

private:
    static std::string lower(std::string s)
    {
        for (char &c : s)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return s;
    }
    void add(const std::string &name, const Value &v) { m_entries.push_back({ lower(name), Constant { v } }); }

    std::vector<std::pair<std::string, Constant>> m_entries;
};

const ConstantTable &constants()
{
    static const ConstantTable table;
    return table;
}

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
Value realValue(double real)
{
    Value v;
    v.is = Value::Is::Real;
    v.real = real;
    return v;
}
Value unknownValue(qsizetype from, qsizetype to, QString why)
{
    Value v;
    v.from = from;
    v.to = to;
    v.why = std::move(why);
    return v;
}

// A text as the whole number VBA reads it as, where it reads one.
std::optional<std::int64_t> textNumber(const QString &text)
{
    bool ok = false;
    const std::int64_t n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// CLng and the integer operators round half to even.
double roundHalfEven(double x) { return std::nearbyint(x); }

// What went into two values goes into what they make: the answers used, and the icons added (or
// taken away, with -).
void carry(Value &into, const Value &left, const Value &right, bool subtract)
{
    into.answers = left.answers | right.answers;
    into.iconTerms = std::int8_t(std::clamp(left.iconTerms + (subtract ? -right.iconTerms : right.iconTerms), -8, 8));
    into.icons = left.icons;
    if (subtract)
        return;
    for (std::uint8_t icon : right.icons) {
        if (!icon)
            continue;
        if (!into.icons[0])
            into.icons[0] = icon;
        else if (!into.icons[1])
            into.icons[1] = icon;
    }
}

enum class Op : std::uint8_t { None, Or, Xor, And, Eq, Ne, Lt, Gt, Le, Ge, Join, Add, Sub, Mod, IntDiv, Mul, Div, Pow };

// Levels, lowest first: Or Xor; And; (Not); comparisons; &; + -; Mod; \; * /; (unary -); ^.
int levelOf(Op op)
{
    switch (op) {
    case Op::Or:
    case Op::Xor: return 1;
    case Op::And: return 2;
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: return 3;
    case Op::Join: return 4;
    case Op::Add:
    case Op::Sub: return 5;
    case Op::Mod: return 6;
    case Op::IntDiv: return 7;
    case Op::Mul:
    case Op::Div: return 8;
    case Op::Pow: return 9;
    case Op::None: break;
    }
    return 0;
}
constexpr int kNotOperand = 3;   // Not a = b is Not (a = b)
constexpr int kMinusOperand = 9; // -2 ^ 2 is -(2 ^ 2)

} // namespace

// ---------------------------------------------------------------------------------------------
// Conversions.

std::optional<QString> asText(const Value &v, QString *why)
{
    switch (v.is) {
    case Value::Is::Text: return v.text;
    case Value::Is::Number: return QString::number(v.number);
    case Value::Is::Real:
        if (v.real == std::floor(v.real) && std::fabs(v.real) < 1e15)
            return QString::number(std::int64_t(v.real));
        *why = u"which VBA writes with the decimal separator of the system it runs on"_s;
        return std::nullopt;
    case Value::Is::Boolean:
        *why = u"which VBA writes in the language of the system it runs on (True, Vero, Wahr…)"_s;
        return std::nullopt;
    case Value::Is::Unknown: *why = v.why; return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::int64_t> asLong(const Value &v, QString *why)
{
    switch (v.is) {
    case Value::Is::Text:
        if (const auto n = textNumber(v.text))
            return n;
        *why = u"which is no number: the program stops with a type mismatch"_s;
        return std::nullopt;
    case Value::Is::Number:
    case Value::Is::Boolean: return v.number;
    case Value::Is::Real: {
        const double r = roundHalfEven(v.real);
        if (!std::isfinite(r) || std::fabs(r) > 9.0e15) {
            *why = u"which is too large for a Long: the program stops with an overflow"_s;
            return std::nullopt;
        }
        return std::int64_t(r);
    }
    case Value::Is::Unknown: *why = v.why; return std::nullopt;
    }
    return std::nullopt;
}

int answerNamed(QStringView name)
{
    QString key = name.toString().remove(u' ').remove(u'\t');
    for (QLatin1StringView library : { "vba."_L1, "microsoft."_L1, "visualbasic."_L1 })
        if (key.startsWith(library, Qt::CaseInsensitive))
            key.remove(0, library.size());
    const Constant *c = constants().find(key);
    if (!c || c->value.is != Value::Is::Number || c->value.answers != (1u << c->value.number))
        return 0;
    return int(c->value.number);
}

QString answerNote(int answer)
{
    const QString name = answerConstant(MessageBoxResult(answer));
    QString note = QStringLiteral("%1 is an answer of MsgBox, not a style: it counts as %2").arg(name).arg(answer);
    for (const StyleConstant &c : styleConstants())
        if (c.field == StyleField::Set && c.value == std::uint32_t(answer))
            note += u", which is "_s + QLatin1StringView(c.name);
    return note;
}

QString iconSumNote(const Value &v, std::uint32_t icon)
{
    const auto nameOf = [](std::uint32_t value) -> QLatin1StringView {
        for (const StyleConstant &c : styleConstants())
            if (c.field == StyleField::Icon && c.value == value)
                return QLatin1StringView(c.name);
        return {};
    };
    const QLatin1StringView first = nameOf(v.icons[0] * mb::IconError);
    const QLatin1StringView second = nameOf((v.icons[1] ? v.icons[1] : v.icons[0]) * mb::IconError);
    const QLatin1StringView shown = nameOf(icon);
    return QStringLiteral("%1 + %2 adds two icons; the box shows %3").arg(first, second, shown.sliced(2));
}

// ---------------------------------------------------------------------------------------------
// Tokens with lookahead.

const Token &TokenStream::peek(int ahead)
{
    while (m_count <= ahead) {
        Token t = m_lexer.next();
        m_sawError = m_sawError || t.kind == TokenKind::Error;
        m_ahead[std::size_t((m_first + m_count) % int(m_ahead.size()))] = t;
        ++m_count;
    }
    return m_ahead[std::size_t((m_first + ahead) % int(m_ahead.size()))];
}

Token TokenStream::take()
{
    const Token t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Error)
        return t; // the end stays the end
    m_first = (m_first + 1) % int(m_ahead.size());
    --m_count;
    m_lastEnd = t.end;
    return t;
}

// ---------------------------------------------------------------------------------------------
// The parser.

bool Evaluator::atEnd()
{
    const Token &t = m_tokens.peek();
    return t.kind == TokenKind::LineEnd || t.kind == TokenKind::End || atSymbol(":"_L1) || atName("Else"_L1);
}

bool Evaluator::atSymbol(QLatin1StringView symbol, int ahead)
{
    const Token &t = m_tokens.peek(ahead);
    return t.kind == TokenKind::Symbol && m_tokens.lexer().text(t) == symbol;
}

bool Evaluator::atName(QLatin1StringView name, int ahead)
{
    const Token &t = m_tokens.peek(ahead);
    return t.kind == TokenKind::Name && isName(m_tokens.lexer().text(t), name);
}

QString Evaluator::found()
{
    if (atEnd())
        return u"the end of the line"_s;
    const Token &t = m_tokens.peek();
    return QStringLiteral("%1 at %2").arg(source(t.start, t.end), where(t.start));
}

void Evaluator::fail(qsizetype at, const QString &message)
{
    if (!m_error.isEmpty())
        return;
    if (const Diagnostic *lexed = m_tokens.lexError())
        m_error = *lexed;
    else
        m_error = { at, message };
}

Value Evaluator::expression() { return binary(1); }

namespace {

Value combine(Op op, Value left, Value right, qsizetype from, qsizetype to)
{
    const bool subtract = op == Op::Sub;
    const auto done = [&](Value v) {
        carry(v, left, right, subtract);
        return v;
    };
    if (!left.known()) {
        Value v = std::move(left);
        carry(v, v, right, subtract);
        return v;
    }
    if (!right.known()) {
        Value v = std::move(right);
        carry(v, left, v, subtract);
        return v;
    }
    const auto unknown = [&](QString why) { return done(unknownValue(from, to, std::move(why))); };
    const auto stops = [&](const char *what) {
        return unknown(QStringLiteral("which stops the program with %1").arg(QLatin1StringView(what)));
    };
    if (op == Op::Join || (op == Op::Add && left.is == Value::Is::Text && right.is == Value::Is::Text)) {
        // A number that VBA writes as the system says is unknown on its own, not the whole join.
        QString why;
        if (left.is != Value::Is::Text) {
            std::optional<QString> a = asText(left, &why);
            if (!a)
                return done(unknownValue(left.from, left.to, why));
            left.text = std::move(*a);
        }
        const std::optional<QString> b
            = right.is == Value::Is::Text ? std::optional(std::move(right.text)) : asText(right, &why);
        if (!b)
            return done(unknownValue(right.from, right.to, why));
        if (left.text.size() + b->size() > kLongestText)
            return unknown(u"which is longer than any prompt"_s);
        // The left text is this value's own: it grows in place, and a chain of joins stays linear.
        Value v = std::move(left);
        v.is = Value::Is::Text;
        v.text.append(*b);
        carry(v, v, right, false);
        return v;
    }
    if (left.is == Value::Is::Text && right.is == Value::Is::Text && levelOf(op) == 3)
        return unknown(u"which depends on how the module compares texts (Option Compare)"_s);
    // Numbers from here on; a text that is one counts as one.
    for (Value *side : { &left, &right }) {
        if (side->is != Value::Is::Text)
            continue;
        const std::optional<std::int64_t> n = textNumber(side->text);
        if (!n)
            return unknown(u"which stops the program with a type mismatch"_s);
        side->is = Value::Is::Number;
        side->number = *n;
    }
    const bool real = left.is == Value::Is::Real || right.is == Value::Is::Real || op == Op::Div || op == Op::Pow;
    const double x = left.is == Value::Is::Real ? left.real : double(left.number);
    const double y = right.is == Value::Is::Real ? right.real : double(right.number);
    const auto boolean = [&](bool b) {
        Value v;
        v.is = Value::Is::Boolean;
        v.number = b ? -1 : 0;
        return done(v);
    };
    switch (op) {
    case Op::Eq: return boolean(x == y);
    case Op::Ne: return boolean(x != y);
    case Op::Lt: return boolean(x < y);
    case Op::Gt: return boolean(x > y);
    case Op::Le: return boolean(x <= y);
    case Op::Ge: return boolean(x >= y);
    default: break;
    }
    if (real && (op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div || op == Op::Pow)) {
        if (op == Op::Div && y == 0)
            return stops("a division by zero");
        const double r = op == Op::Add ? x + y
            : op == Op::Sub            ? x - y
            : op == Op::Mul            ? x * y
            : op == Op::Div            ? x / y
                                       : std::pow(x, y);
        if (!std::isfinite(r))
            return stops("an overflow");
        return done(realValue(r));
    }
    // The integer operators round their operands to whole numbers first.
    std::int64_t a = left.number, b = right.number;
    for (auto [side, out] : { std::pair { &left, &a }, std::pair { &right, &b } }) {
        if (side->is != Value::Is::Real)
            continue;
        const double r = roundHalfEven(side->real);
        if (std::fabs(r) > 9.0e15)
            return stops("an overflow");
        *out = std::int64_t(r);
    }
    std::int64_t r = 0;
    bool overflow = false;
    switch (op) {
    case Op::Add: overflow = __builtin_add_overflow(a, b, &r); break;
    case Op::Sub: overflow = __builtin_sub_overflow(a, b, &r); break;
    case Op::Mul: overflow = __builtin_mul_overflow(a, b, &r); break;
    case Op::Or: r = a | b; break;
    case Op::Xor: r = a ^ b; break;
    case Op::And: r = a & b; break;
    case Op::IntDiv:
    case Op::Mod:
        if (b == 0)
            return stops("a division by zero");
        if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
            return stops("an overflow");
        r = op == Op::Mod ? a % b : a / b;
        break;
    default: break;
    }
    if (overflow)
        return stops("an overflow");
    Value v = numberValue(r);
    if ((op == Op::And || op == Op::Or || op == Op::Xor) && left.is == Value::Is::Boolean
        && right.is == Value::Is::Boolean)
        v.is = Value::Is::Boolean;
    return done(v);
}

} // namespace

Value Evaluator::binary(int level)
{
    const qsizetype from = m_tokens.peek().start;
    Value left = unary();
    for (;;) {
        if (failed())
            return left;
        const Token &t = m_tokens.peek();
        const QStringView text = m_tokens.lexer().text(t);
        Op op = Op::None;
        if (t.kind == TokenKind::Symbol) {
            const char16_t second = text.size() > 1 ? text[1].unicode() : 0;
            switch (text[0].unicode()) {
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
        } else if (t.kind == TokenKind::Name && text.size() <= 3) {
            op = isName(text, "Or"_L1)   ? Op::Or
                : isName(text, "Xor"_L1) ? Op::Xor
                : isName(text, "And"_L1) ? Op::And
                : isName(text, "Mod"_L1) ? Op::Mod
                                         : Op::None;
        }
        if (op == Op::None || levelOf(op) < level)
            return left;
        m_tokens.take();
        Value right = binary(levelOf(op) + 1);
        if (failed())
            return left;
        const bool wasKnown = left.known() && right.known();
        left = combine(op, std::move(left), std::move(right), from, m_tokens.lastEnd());
        if (wasKnown && left.known()) {
            left.from = from;
            left.to = m_tokens.lastEnd();
        }
    }
}

Value Evaluator::unary()
{
    if (++m_depth > kDeepest) {
        const qsizetype at = m_tokens.peek().start;
        fail(at, QStringLiteral("the expression at %1 is nested too deeply to read").arg(where(at)));
        --m_depth;
        return {};
    }
    Value v;
    const qsizetype from = m_tokens.peek().start;
    if (atName("Not"_L1)) {
        m_tokens.take();
        v = binary(kNotOperand);
        if (v.is == Value::Is::Text) {
            if (const auto n = textNumber(v.text))
                v = numberValue(*n);
            else
                v = unknownValue(from, m_tokens.lastEnd(), u"which stops the program with a type mismatch"_s);
        }
        if (v.is == Value::Is::Real) {
            const double r = roundHalfEven(v.real);
            v = std::fabs(r) > 9.0e15
                ? unknownValue(from, m_tokens.lastEnd(), u"which stops the program with an overflow"_s)
                : numberValue(std::int64_t(r));
        }
        if (v.is == Value::Is::Number || v.is == Value::Is::Boolean)
            v.number = ~v.number;
    } else if (atSymbol("-"_L1) || atSymbol("+"_L1)) {
        const bool minus = m_tokens.lexer().text(m_tokens.take()) == u"-";
        v = binary(kMinusOperand);
        if (v.is == Value::Is::Text) {
            if (const auto n = textNumber(v.text))
                v = numberValue(*n);
            else
                v = unknownValue(from, m_tokens.lastEnd(), u"which stops the program with a type mismatch"_s);
        }
        if (minus && v.is == Value::Is::Real)
            v.real = -v.real;
        if (minus && (v.is == Value::Is::Number || v.is == Value::Is::Boolean)) {
            v.is = Value::Is::Number;
            v.number = -v.number;
        }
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
    const Token t = m_tokens.peek();
    if (t.kind == TokenKind::Text) {
        m_tokens.take();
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
        const bool library = count == 0
            && std::any_of(
                std::begin(libraries), std::end(libraries), [&](QLatin1StringView l) { return isName(text, l); });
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
    if (called) {
        if (count > 1)
            return unknownValue(from, to, atRunTime());
        return function(full, args, from, to);
    }
    QString spaced;
    QStringView key = full;
    if (count == 2 && last.start != first.end + 1) {
        spaced = code.sliced(first.start, first.end - first.start).toString() + u'.'
            + code.sliced(last.start, last.end - last.start).toString();
        key = spaced;
    }
    if (const Constant *c = constants().find(key)) {
        if (c->otherVba)
            return unknownValue(from, to, u"which is a VBA constant for something else than MsgBox"_s);
        Value v = c->value;
        v.from = from;
        v.to = to;
        return v;
    }
    if (count == 1 && key.startsWith(u"vb"_s, Qt::CaseInsensitive)) {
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
        args.append(expression());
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
    for (const Value &a : args)
        if (!a.known())
            return unknownValue(from, to, a.why);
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
        if (*count > kLongestText)
            return tooLong();
        return textValue(QString(qsizetype(*count), u' '));
    }
    if (isName(name, "String"_L1) || isName(name, "String$"_L1)) {
        const auto count = number(0);
        if (args.size() != 2 || !count || *count < 0)
            return wrongArguments();
        QChar fill;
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
