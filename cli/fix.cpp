#include "cli/fix.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell {

FileFix fixFile(const SourceText &source, QStringView code, const QList<MsgBoxCall> &calls,
    const QList<QStringList> &rules, const FixOptions &options)
{
    FileFix result;
    result.fixed = source.bytes;
    const QList<CallFix> fixes = fixesOf(code, calls, rules, options);
    QList<TextEdit> edits;
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        for (const FixNote &note : fixes[i].notes)
            result.notes.append({ calls[i].offset, note });
        if (fixes[i].edits.isEmpty())
            continue;
        ++result.mendedCalls;
        for (const CodeEdit &e : fixes[i].edits)
            edits.append({ e.start, e.end, e.replacement });
    }
    if (edits.isEmpty())
        return result;
    // A call inside another's arguments has its edits among the other's.
    std::stable_sort(
        edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.start < b.start; });
    QString why;
    if (const std::optional<QByteArray> bytes = replaceSpans(source, edits, &why)) {
        result.fixed = *bytes;
    } else {
        result.error = why;
        result.mendedCalls = 0;
    }
    return result;
}

bool replaceFile(const QString &path, const QByteArray &was, const QByteArray &bytes, QString *why)
{
    QFile now(path);
    if (!now.open(QIODevice::ReadOnly)) {
        *why = u"cannot be read again: %1"_s.arg(now.errorString());
        return false;
    }
    if (now.readAll() != was) {
        *why = u"changed since it was read: left as it is"_s;
        return false;
    }
    now.close();
    // QSaveFile writes beside the file and renames over it, keeping the file's permissions.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *why = u"cannot be written: %1"_s.arg(file.errorString());
        return false;
    }
    return true;
}

} // namespace tarnwell
