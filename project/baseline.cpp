/*
 * Counts accepted findings by key, then lets each count cancel that many findings of a new check.
 * readBaseline fills the counts and applyBaseline spends them on its own copy. Both build keys
 * with keyOf, and the baseline's call text is used as read, so it matches only if it was already
 * folded as callText folds it.
 */
#include "project/baseline.h"

#include <algorithm>

#include <QJsonArray>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

QString keyOf(const QString &file, const QString &rule, const QString &what)
{
    // The separator keeps the parts apart: without it, "a" with "bc" and "ab" with "c" would share
    // a key.
    return file + u'\x1f' + rule + u'\x1f' + what;
}

} // namespace

QString foldedText(QStringView text)
{
    // By hand: a line continuation (an underscore, with the & before it, then blanks that hold a
    // line end) is a blank, and each run of blanks one space; the expressions' blanks are ASCII's,
    // and what is trimmed at the ends is every kind of space.
    const auto space
        = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; };
    // The input's size is enough, since each space written stands for at least one character
    // skipped.
    QString out(text.size(), Qt::Uninitialized);
    QChar *const o = out.data();
    qsizetype n = 0;
    bool blank = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (space(c)) {
            blank = true;
            continue;
        }
        // The & goes only when it touches the underscore: "a &_", a line end and "b" give "a b",
        // but with "a & _" the result is "a & b".
        const qsizetype after = c == u'_'                             ? i + 1
            : c == u'&' && i + 1 < text.size() && text[i + 1] == u'_' ? i + 2
                                                                      : -1;
        if (after >= 0) {
            qsizetype k = after;
            bool lineEnd = false;
            for (; k < text.size() && space(text[k]); ++k)
                lineEnd = lineEnd || text[k] == u'\n';
            // Without a line feed among the blanks, the underscore is ordinary text, as in
            // my_name, and is copied below.
            if (lineEnd) {
                blank = true;
                i = k - 1;
                continue;
            }
        }
        if (blank && n > 0)
            o[n++] = u' ';
        blank = false;
        o[n++] = c;
    }
    out.truncate(n);
    return std::move(out).trimmed();
}

QString foldedTextByExpressions(QString text)
{
    static const QRegularExpression continuation(u"\\s*&?_\\s*\\r?\\n\\s*"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    // Continuations go first: they are known by their line end, which the next replacement turns
    // into a space.
    text.replace(continuation, u" "_s);
    text.replace(blanks, u" "_s);
    return text.trimmed();
}

QString callText(const CheckedFile &file, const CheckedCall &call)
{
    if (call.call.offset < 0 || call.call.end < call.call.offset || call.call.end > file.code.size())
        return {};
    return foldedText(QStringView(file.code).sliced(call.call.offset, call.call.end - call.call.offset));
}

std::optional<Baseline> readBaseline(const QByteArray &jsonl, QString *why)
{
    Baseline baseline;
    qsizetype lineNumber = 0;
    for (const QByteArray &line : jsonl.split('\n')) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // Broken JSON gives a null document, so this refuses it as well as an array; one such line
        // rejects the whole baseline.
        if (!document.isObject()) {
            *why = u"line "_s + QString::number(lineNumber) + u" is not JSON of tarnwell --check --format jsonl"_s;
            return std::nullopt;
        }
        const QJsonObject record = document.object();
        const QString file = record.value(u"file"_s).toString();
        const bool aCall = record.contains(u"line"_s);
        for (const QJsonValue value : record.value(u"findings"_s).toArray()) {
            const QJsonObject f = value.toObject();
            const QString rule = f.value(u"rule"_s).toString();
            const QString what = aCall ? record.value(u"call"_s).toString() : f.value(u"message"_s).toString();
            ++baseline.findings[keyOf(file, rule, what)];
        }
    }
    return baseline;
}

void applyBaseline(CheckReport &report, Baseline baseline)
{
    const auto held = [&baseline](const QString &key) {
        const auto it = baseline.findings.find(key);
        if (it == baseline.findings.end() || *it == 0)
            return false;
        // With a count of 2 and three equal findings, the first two are held and the third stays
        // reported.
        --*it;
        return true;
    };
    for (CheckedFile &file : report.files) {
        QList<PlacedFinding> kept;
        for (PlacedFinding &f : file.fileFindings) {
            if (held(keyOf(file.path, f.finding.rule, f.finding.message)))
                file.heldBack.append(std::move(f.finding));
            else
                kept.append(std::move(f));
        }
        // Moved-from findings still count in size(), so 5 findings with 3 kept add 2; after the
        // assignment below the difference would be 0.
        report.heldBack += file.fileFindings.size() - kept.size();
        file.fileFindings = kept;
        for (CheckedCall &c : file.calls) {
            const QString text = callText(file, c);
            QList<Finding> findings;
            for (Finding &f : c.findings) {
                if (held(keyOf(file.path, f.rule, text))) {
                    file.heldBack.append(std::move(f));
                    ++report.heldBack;
                } else {
                    findings.append(std::move(f));
                }
            }
            c.findings = findings;
        }
    }
    // Subtracts the whole total, so heldBack must be 0 on entry.
    report.findings -= report.heldBack;
}

} // namespace tarnwell
