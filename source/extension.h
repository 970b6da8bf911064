#pragma once

// A file name's extension, and whether a word is one of some, in any case: what tells the kinds
// of VB files apart.

#include <QStringView>

#include <algorithm>
#include <initializer_list>

namespace tarnwell {

// After the last dot of the name's last part; empty without one.
inline QStringView extensionOf(QStringView fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QStringView name = fileName.sliced(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.sliced(dot + 1);
}

inline bool isOneOf(QStringView word, std::initializer_list<QStringView> words)
{
    return std::any_of(
        words.begin(), words.end(), [&](QStringView w) { return word.compare(w, Qt::CaseInsensitive) == 0; });
}

} // namespace tarnwell
