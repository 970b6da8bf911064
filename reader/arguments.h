#pragma once

// MsgBox's five arguments bound to their slots, by position or by name, and what each one's value
// tells of the call.

#include "reader/evaluator.h"
#include "reader/position.h"

#include <array>
#include <optional>

namespace tarnwell {

struct MsgBoxCall;

struct Argument {
    bool given = false;
    Value value;
    Span source;
};
using Arguments = std::array<Argument, 5>;

// The arguments of MsgBox: up to a ")" when parenthesised, else to the end of the statement.
// A refusal is the evaluator's error.
std::optional<Arguments> msgBoxArguments(Evaluator &e, bool parenthesised);

// The call's prompt, buttons, title, help file, context and notes, from its arguments.
void bindSlots(const Lexer &lexer, const Arguments &args, MsgBoxCall &call);

} // namespace tarnwell
