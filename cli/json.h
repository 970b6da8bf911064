#pragma once

// JSON as the command line writes it, for --read and --check alike: one writer of strings, so
// that every output escapes what is not seen the same way, and one builder of objects, so that no
// path or text is ever put into a format string.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tarnwell {

// A text as a JSON string: exactly its UTF-16 content, a lone surrogate escaped, and nothing that is
// not seen raw (controls, and the characters the statement writes as ChrW, as \uXXXX).
QString jsonString(const QString &text);
void appendJsonString(QString &out, QStringView text);
QString jsonList(const QStringList &items);

// An object, its members in the order they are added.
class JsonObject {
public:
    JsonObject &string(const char *name, const QString &value);
    JsonObject &string(const char *name, const std::optional<QString> &value); // null when absent
    JsonObject &number(const char *name, qint64 value);
    JsonObject &boolean(const char *name, bool value);
    JsonObject &null(const char *name);
    // A value this writer made: an object, a list of them, a jsonList.
    JsonObject &json(const char *name, const QString &value);
    QString toString() const { return m_text + u'}'; }
    // The object, its text taken: nothing is copied; the object is left empty.
    QString take()
    {
        m_text += u'}';
        return std::exchange(m_text, QString());
    }

private:
    // The members so far, after the opening brace: written as they come, not joined at the end.
    JsonObject &name(const char *name);
    QString m_text = startText();
    static QString startText()
    {
        QString text;
        text.reserve(512); // most records are no longer: grown once, if at all
        text += u'{';
        return text;
    }
};

// A list of values this writer made.
inline QString jsonArray(const QStringList &values) { return u'[' + values.join(u',') + u']'; }

} // namespace tarnwell
