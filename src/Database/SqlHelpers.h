#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// Small helpers for statements with lists of arguments.
namespace Sql {

// "?, ?, ?" for `count` arguments.
inline QString placeholders(qsizetype count)
{
    QString text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return text;
}

inline QVariantList toVariants(const QStringList& texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString& text : texts)
        values << text;
    return values;
}

// Long lists go in slices: SQLite caps the number of arguments per statement.
inline void forEachChunk(const QStringList& list, const std::function<void(const QStringList&)>& body,
                         qsizetype chunkSize = 500)
{
    for (qsizetype start = 0; start < list.size(); start += chunkSize)
        body(list.mid(start, chunkSize));
}

} // namespace Sql
