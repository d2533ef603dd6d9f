#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// Lines for a text that names paths or file names. A line breaks where Qt's
// own word wrap would break it, except inside a path (a run without spaces
// holding a "/" and the words up to its last "/", a quoted one up to its
// closing quote, or one of `whole`), which breaks only right after a "/":
// never inside a folder's or a file's name. A part too wide for a line goes
// down whole to the next; only a part wider than a line by itself is broken
// where Qt breaks it. Punctuation touching a path (quotes, a full stop) stays
// with it.
namespace PathWrap {

// A line as a part of the text: the text stays whole, what is shown breaks.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The lines of `text`, each at most `width` wide in `font`: the spaces at a
// break belong to no line, a "\n" ends one.
QList<Line> lines(const QString& text, const QFont& font, int width, const QStringList& whole = {});

// The text with "\n" at the ends of its lines, each at most `width` wide in
// `font`; the spaces at a break are dropped.
QString wrapped(const QString& text, const QFont& font, int width, const QStringList& whole = {});

// The width of the widest part a line cannot break inside: a path's part up
// to and with its "/", or a name of `whole` without one.
int widestPart(const QString& text, const QFont& font, const QStringList& whole = {});

} // namespace PathWrap
