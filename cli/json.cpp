#include "cli/json.h"

#include "statement/statement.h"

#include <charconv>
#include <cstring>

using namespace Qt::StringLiterals;

namespace tarnwell {

// A text as a JSON string: exactly its UTF-16 content, a lone surrogate escaped.
void appendJsonString(QString &out, QStringView text)
{
    out += u'"';
    qsizetype plainFrom = 0; // the characters since here go out as they are
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\')
            continue;
        const bool paired = (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            || (QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate());
        // Nothing that is not seen goes out raw: the characters the statement writes as ChrW are
        // escaped too.
        const bool raw = c >= 0x80 && !writtenAsChrW(c) && (!QChar::isSurrogate(c) || paired);
        if (raw)
            continue;
        out += text.sliced(plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        }
    }
    out += text.sliced(plainFrom);
    out += u'"';
}

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendJsonString(out, text);
    return out;
}

QString jsonList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << jsonString(item);
    return u'[' + quoted.join(u',') + u']';
}

JsonObject &JsonObject::name(const char *name)
{
    // The names are the program's own words, which need no escaping: written in place, the
    // comma before them, the quotes and the colon at once.
    const qsizetype length = qsizetype(std::strlen(name)), at = m_text.size(), comma = at > 1 ? 1 : 0;
    m_text.resize(at + comma + length + 3);
    QChar *p = m_text.data() + at;
    if (comma)
        *p++ = u',';
    *p++ = u'"';
    for (qsizetype i = 0; i < length; ++i)
        *p++ = QLatin1Char(name[i]);
    *p++ = u'"';
    *p = u':';
    return *this;
}

JsonObject &JsonObject::json(const char *name, const QString &value)
{
    this->name(name).m_text += value;
    return *this;
}

JsonObject &JsonObject::string(const char *name, const QString &value)
{
    appendJsonString(this->name(name).m_text, value);
    return *this;
}

JsonObject &JsonObject::string(const char *name, const std::optional<QString> &value)
{
    return value ? string(name, *value) : null(name);
}

JsonObject &JsonObject::number(const char *name, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    this->name(name).m_text += QLatin1StringView(digits, end - digits);
    return *this;
}

JsonObject &JsonObject::boolean(const char *name, bool value)
{
    this->name(name).m_text += value ? u"true"_s : u"false"_s;
    return *this;
}

JsonObject &JsonObject::null(const char *name)
{
    this->name(name).m_text += u"null"_s;
    return *this;
}

} // namespace tarnwell
