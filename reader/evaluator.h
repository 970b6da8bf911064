#pragma once

// The value of an expression, where it is known before the program runs: texts, numbers,
// Booleans, VBA's constants and the few functions of VBA's whose result is fixed. The parser is a
// precedence climber over a stream of tokens; each level of nesting costs a few small frames and
// the nesting is bounded, so no input reaches the end of the stack. A text grows in place, so a
// long chain of joins costs its length once.

#include "reader/lexer.h"
#include "reader/values.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace tarnwell {

// Tokens with a few of lookahead.
class TokenStream {
public:
    TokenStream(const Code &code, qsizetype from)
        : m_lexer(code, from)
    {
    }
    const Token &peek(int ahead = 0)
    {
        if (ahead < m_count)
            return m_ahead[std::size_t((m_first + ahead) & 3)];
        return fill(ahead);
    }
    Token take();
    qsizetype lastEnd() const { return m_lastEnd; } // where the last token taken ends
    const Lexer &lexer() const { return m_lexer; }
    // The lexer's refusal, once the lookahead has reached it.
    const Diagnostic *lexError() const { return m_sawError ? &m_lexer.error() : nullptr; }

private:
    const Token &fill(int ahead);

    Lexer m_lexer;
    std::array<Token, 4> m_ahead; // a power of two: the ring's index is masked
    int m_first = 0, m_count = 0;
    qsizetype m_lastEnd = 0;
    bool m_sawError = false;
};

class Evaluator {
public:
    explicit Evaluator(TokenStream &tokens)
        : m_tokens(tokens)
    {
    }

    Value expression();

    // The end of what an argument list can hold: the line's end, a ":" or an Else. What the lexer
    // refused is no end: reading on into it fails with the lexer's words.
    bool atEnd();
    bool atSymbol(QLatin1StringView symbol, int ahead = 0);
    bool atKeyword(Keyword keyword, int ahead = 0);
    // "the end of the line" or "\"b\" at column 12".
    QString found();
    // The first refusal counts; where the lexer refused what lies ahead, its words are the refusal.
    void fail(qsizetype at, const QString &message);
    bool failed() const { return !m_error.isEmpty(); }
    const Diagnostic &error() const { return m_error; }
    TokenStream &tokens() { return m_tokens; }
    QString where(qsizetype offset) const { return m_tokens.lexer().code().where(offset); }
    QString source(qsizetype from, qsizetype to) const { return m_tokens.lexer().spanText(from, to); }
    // The spans of vb… names that no VBA constant has, met so far.
    const QList<std::pair<qsizetype, qsizetype>> &undefinedVbNames() const { return m_undefinedVb; }

private:
    Value binary(int level);
    Value unary();
    Value primary();
    Value name();
    QList<Value> functionArguments();
    Value function(QStringView name, const QList<Value> &args, qsizetype from, qsizetype to);

    TokenStream &m_tokens;
    Diagnostic m_error;
    int m_depth = 0;
    QList<std::pair<qsizetype, qsizetype>> m_undefinedVb;
};

// The deepest nesting the reader follows.
inline constexpr int kDeepest = 200;

} // namespace tarnwell
