#pragma once

// The tokens of Visual Basic code, one at a time, each with its offsets into the code as written.
// Blanks, comments and line continuations (" _" and, as VBScript has it, "&_") are passed over;
// the end of a logical line is a token of its own. Nothing is copied: a token is a span, and a
// string literal's text is taken out only when it is asked for.

#include "reader/position.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tarnwell {

enum class TokenKind : std::uint8_t { Name, Text, Number, Symbol, LineEnd, End, Error };

// The words the reader acts on, told apart once, as the lexer takes the name: VBA's keywords that
// shape a statement or an expression, and the libraries MsgBox is qualified with. A keyword is
// still a Name token: VBA lets several of these be names too (a Sub Select, a variable Is in VBScript).
enum class Keyword : std::uint8_t {
    None,
    And,
    Call,
    Case,
    Declare,
    Else,
    ElseIf,
    End,
    EndIf,
    Exit,
    False,
    Friend,
    Function,
    If,
    Interaction,
    Is,
    Let,
    Microsoft,
    Mod,
    MsgBox,
    Not,
    Or,
    Private,
    Property,
    Public,
    Rem,
    Select,
    Sub,
    Then,
    To,
    Vba,
    VisualBasic,
    Xor,
};

struct Token {
    TokenKind kind = TokenKind::End;
    Keyword keyword = Keyword::None;   // for a Name
    char16_t symbol[2] = {};           // a symbol's characters, the second 0 for a symbol of one
    qsizetype start = 0, end = 0;      // offsets into the code
    std::optional<std::int64_t> whole; // a number without fraction or floating type, as VBA types it
    double real = 0;                   // a number with a fraction, an exponent or a floating type (! # @)
};

class Lexer {
public:
    explicit Lexer(const Code &code, qsizetype from = 0)
        : m_code(&code)
        , m_at(from)
    {
    }

    Token next();
    qsizetype position() const { return m_at; }
    // Past the end of the logical line the lexer stands in, after a refusal or a comment.
    void skipLine();
    // Why the last Error token was one.
    const Diagnostic &error() const { return m_error; }

    QStringView text(const Token &t) const { return m_code->text().sliced(t.start, t.end - t.start); }
    // A string literal's content, its doubled quotes single.
    QString literal(const Token &t) const;
    const Code &code() const { return *m_code; }

    // Whether the underscore at i continues the line.
    bool continuationAt(qsizetype i) const;
    // The code of [from, to) as one line: each continuation, with the line end and the blanks
    // around it, one blank; characters that are not seen named as U+XXXX.
    QString spanText(qsizetype from, qsizetype to) const;

private:
    void skipBlanks();
    qsizetype lineEndAfter(qsizetype i) const;
    bool joinsName(qsizetype i) const;
    bool typeCharacterAt(qsizetype i) const;
    Token scanString(qsizetype start);
    Token scanBasedNumber(qsizetype start);
    Token scanDecimal(qsizetype start);
    Token scanName(qsizetype start);
    Token fail(qsizetype at, QString message);

    const Code *m_code;
    qsizetype m_at;
    Diagnostic m_error;
};

// A name compared as VBA compares names: without regard to the case of ASCII letters.
inline bool isName(QStringView text, QLatin1StringView name)
{
    if (text.size() != name.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t a = text[i].unicode(), b = char16_t(name[i].unicode());
        if (a != b && !((a | 0x20) == (b | 0x20) && (b | 0x20) >= u'a' && (b | 0x20) <= u'z'))
            return false;
    }
    return true;
}
// The keyword a name is, in any case; None for any other name (a type character makes another name: Mod$).
Keyword keywordOf(QStringView name);
inline bool isKeyword(const Token &t, Keyword k) { return t.kind == TokenKind::Name && t.keyword == k; }

// Whether the token is the symbol of one or two characters.
inline bool isSymbol(const Token &t, char16_t first, char16_t second = 0)
{
    return t.kind == TokenKind::Symbol && t.symbol[0] == first && t.symbol[1] == second;
}

} // namespace tarnwell
