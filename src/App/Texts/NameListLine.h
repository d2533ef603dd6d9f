#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A sentence that lists file names ("已完成 %lld 张：%@") on one line of a
// given width: as many whole names as fit, then "…" for the rest. The count
// stays in the sentence, so a shortened list still says how many there are;
// a name is never cut inside.
namespace NameListLine {

// The names joined with the language's list separator.
QString joined(const QStringList& names);

// `sentence` makes the line from a list text; `width` measures a line.
// The whole list when it fits; else the longest start of it that fits with
// "…" after it; "…" alone when no name fits (even when that does not).
QString fitted(const QStringList& names, const std::function<QString(const QString& list)>& sentence,
               const std::function<qreal(const QString& line)>& width, qreal room);

// The same, where `fits` says whether a line fits its room (one that wraps
// onto the lines it has, say).
QString fittedTo(const QStringList& names, const std::function<QString(const QString& list)>& sentence,
                 const std::function<bool(const QString& line)>& fits);

} // namespace NameListLine
