#include "cli/json.h"

#include "statement/statement.h"

namespace tarnwell {

// A text as a JSON string: exactly its UTF-16 content, a lone surrogate escaped.
QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool paired = (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            || (QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate());
        switch (c) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            // Nothing that is not seen goes out raw: the characters the statement writes as ChrW
            // are escaped too.
            if (c < 0x20 || c == 0x7F || writtenAsChrW(c) || (QChar::isSurrogate(c) && !paired))
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                out += QChar(c);
        }
    }
    return out + u'"';
}

QString jsonList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << jsonString(item);
    return u'[' + quoted.join(u',') + u']';
}

JsonObject &JsonObject::json(const char *name, const QString &value)
{
    m_members << jsonString(QLatin1StringView(name)) + u':' + value;
    return *this;
}

JsonObject &JsonObject::string(const char *name, const QString &value) { return json(name, jsonString(value)); }

JsonObject &JsonObject::string(const char *name, const std::optional<QString> &value)
{
    return value ? string(name, *value) : null(name);
}

JsonObject &JsonObject::number(const char *name, qint64 value) { return json(name, QString::number(value)); }

JsonObject &JsonObject::boolean(const char *name, bool value)
{
    return json(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

JsonObject &JsonObject::null(const char *name) { return json(name, QStringLiteral("null")); }

} // namespace tarnwell
