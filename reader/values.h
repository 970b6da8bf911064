#pragma once

// Values of the constant parts of an expression, and what VBA's operators make of them: a text
// grows in place, so a long chain of joins costs its length once; what an operator cannot know
// before the program runs (or what stops the program) is an unknown with its reason.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tarnwell {

struct Value {
    enum class Is : std::uint8_t { Text, Number, Real, Boolean, Unknown };
    Is is = Is::Unknown;
    QString text;
    std::int64_t number = 0; // Number; a Boolean is -1 or 0
    double real = 0;
    // Unknown: the piece of code that makes it so, and why ("which is only known when the program runs").
    qsizetype from = 0, to = 0;
    QString why;
    // What went into the value that real code gets wrong: answer constants used as values (bit n
    // for answer n), and icon constants added (less those taken away), with the first two of them.
    std::uint8_t answers = 0;
    std::int8_t iconTerms = 0;
    std::array<std::uint8_t, 2> icons {};
    bool missing = false; // an argument left out of a function's call

    bool known() const { return is != Is::Unknown; }
};

// The longest text the reader builds.
inline constexpr qsizetype kLongestText = 1 << 20;

inline const QString &atRunTime()
{
    static const QString words = QStringLiteral("which is only known when the program runs");
    return words;
}

// What VBA makes of a value where it wants a text or a Long; nullopt with *why set where it cannot
// be known (a Double's decimal separator, a Boolean's word) or stops the program.
std::optional<QString> asText(const Value &v, QString *why);
std::optional<std::int64_t> asLong(const Value &v, QString *why);

Value textValue(QString text);
Value numberValue(std::int64_t number);
Value realValue(double real);
Value unknownValue(qsizetype from, qsizetype to, QString why);
// A text as the whole number VBA reads it as, where it reads one.
std::optional<std::int64_t> textNumber(const QString &text);
// CLng and the integer operators round half to even.
double roundHalfEven(double x);
// What went into two values goes into what they make: the answers used, and the icons added (or
// taken away, with -).
void carry(Value &into, const Value &left, const Value &right, bool subtract);

enum class Op : std::uint8_t { None, Or, Xor, And, Eq, Ne, Lt, Gt, Le, Ge, Join, Add, Sub, Mod, IntDiv, Mul, Div, Pow };
// Levels, lowest first: Or Xor; And; (Not); comparisons; &; + -; Mod; \; * /; (unary -); ^.
int levelOf(Op op);
// What the operator makes of two values; [from, to) is the operation, the piece of code an
// unknown result names.
Value combine(Op op, Value left, Value right, qsizetype from, qsizetype to);

} // namespace tarnwell
