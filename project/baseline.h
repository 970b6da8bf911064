#pragma once

// A baseline: the findings a team accepts today, so that only new ones fail a check. It is the
// JSON Lines of an earlier --check; a finding is the same when its file, its rule and its call's
// own text are (not its line: edits above it move it), or, for a finding about a file as a whole,
// its file, rule and message. Each finding of the baseline holds back one finding, so that a
// second copy of a faulty call is new.

#include "project/checker.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tarnwell {

struct Baseline {
    QHash<QString, qsizetype> findings; // by key, how many
};

// The baseline of --check --format jsonl's output; nullopt, with why, for what is not one.
std::optional<Baseline> readBaseline(const QByteArray &jsonl, QString *why);

// The call's own text, its blanks and line continuations folded: what a baseline and a SARIF
// fingerprint know it by.
QString callText(const CheckedFile &file, const CheckedCall &call);
// That folding of a text; the second by regular expressions, what the first must always equal.
QString foldedText(QStringView text);
QString foldedTextByExpressions(QString text);

// The findings of the report that the baseline holds: moved to the calls' and files' held-back
// lists, out of the count.
void applyBaseline(CheckReport &report, Baseline baseline);

} // namespace tarnwell
