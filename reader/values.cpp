/*
 * Folds the constant parts of a VB expression: combine takes two operands and an operator and
 * returns the value VBA would compute, or an unknown that names a piece of code and a reason. It
 * works in a fixed order: unknown operands first, then joins, comparisons of two texts, conversion
 * of texts to numbers, floating-point arithmetic and last the integer operators. On the way carry
 * merges the tally of answer and icon constants that went into the operands. asText and asLong
 * then turn a result into the kind a caller wants, or give the reason why they cannot.
 */
#include "reader/values.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tarnwell {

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

// Blanks around the digits are dropped and the rest is read in base ten as a signed 64-bit number:
// " 16 " gives 16, an empty text gives nothing.
std::optional<std::int64_t> textNumber(const QString &text)
{
    bool ok = false;
    const std::int64_t n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

double roundHalfEven(double x) { return std::nearbyint(x); }

// into may be the same object as left, as when combine has moved left into its result: each field
// of left is read before it is overwritten.
void carry(Value &into, const Value &left, const Value &right, bool subtract)
{
    into.answers = left.answers | right.answers;
    // Held within -8 to 8 so that a long chain cannot overflow the int8_t. Counts of 1 and 1 make
    // 2 for a sum and 0 for a difference.
    into.iconTerms = std::int8_t(std::clamp(left.iconTerms + (subtract ? -right.iconTerms : right.iconTerms), -8, 8));
    into.icons = left.icons;
    if (subtract)
        return;
    // Zero marks an empty slot. The left icons keep their places and the right ones fill what room
    // remains, so a third icon is dropped.
    for (std::uint8_t icon : right.icons) {
        if (!icon)
            continue;
        if (!into.icons[0])
            into.icons[0] = icon;
        else if (!into.icons[1])
            into.icons[1] = icon;
    }
}

// A higher level binds tighter. combine recognises the six comparisons by their shared level 3, so
// renumbering the levels means changing the test there too.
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

// ---------------------------------------------------------------------------------------------
// Conversions.

std::optional<QString> asText(const Value &v, QString *why)
{
    switch (v.is) {
    case Value::Is::Text: return v.text;
    case Value::Is::Number: return QString::number(v.number);
    case Value::Is::Real:
        // A whole double has no separator to guess: 6 / 2, held as 3.0, still becomes the text 3.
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
    // True passes as -1 and False as 0.
    case Value::Is::Number:
    case Value::Is::Boolean: return v.number;
    case Value::Is::Real: {
        const double r = roundHalfEven(v.real);
        // An infinity or NaN fails the first test; the bound keeps the cast to 64 bits within
        // range.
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

Value combine(Op op, Value left, Value right, qsizetype from, qsizetype to)
{
    const bool subtract = op == Op::Sub;
    // Captures the operands by reference, so it sees them as they are when called. Moving a text
    // out of one leaves its tally readable, since a move only copies plain integers.
    const auto done = [&](Value v) {
        carry(v, left, right, subtract);
        return v;
    };
    // The left side is tested first: when both are unknown, its reason and its piece of code are
    // the ones reported.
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
    // + joins only two texts: "1" + "2" is "12", but "1" + 2 goes on to the numbers below and
    // gives 3. & joins numbers too, through asText.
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
        // Tested before the append, so an oversized join is never built.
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
        // After this "5" = 5 compares two numbers and is True.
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
        // -1 has all its bits set, so the bitwise operators below also give the right truth
        // values: -1 Xor -1 is 0.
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
        // The quotient would be one more than the type holds, and C++ leaves both / and %
        // undefined for this pair.
        if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
            return stops("an overflow");
        r = op == Op::Mod ? a % b : a / b;
        break;
    default: break;
    }
    if (overflow)
        return stops("an overflow");
    Value v = numberValue(r);
    // True And False stays a Boolean, which asText refuses to write; True Or 4 is the number -1,
    // and True + True the number -2.
    if ((op == Op::And || op == Op::Or || op == Op::Xor) && left.is == Value::Is::Boolean
        && right.is == Value::Is::Boolean)
        v.is = Value::Is::Boolean;
    return done(v);
}

} // namespace tarnwell
