#include "Views/Common/PathWrap.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
};

bool clings(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return c != u'/';
    default:
        return false;
    }
}

// Where a path's run of folder names stops: a space does not when another
// "/" follows before one of these.
bool endsPath(const QString& paragraph, qsizetype at)
{
    const QChar c = paragraph.at(at);
    if (c == u'\t' || c == u'\u3000')
        return true;
    switch (c.unicode()) {
    case u'\uff0c': case u'\u3002': case u'\uff1b': case u'\uff1a': case u'\u3001': case u'\uff01':
    case u'\uff1f': case u'\u201d': case u'\u2019': case u'\u300d': case u'\u300f': case u'\uff09':
        return true;
    case u',': case u';': case u':': case u'!': case u'?':
        return at + 1 >= paragraph.size() || paragraph.at(at + 1).isSpace();
    default:
        return false;
    }
}

// The quote closing `open`, or a null QChar when `open` opens none.
QChar closingQuote(QChar open)
{
    switch (open.unicode()) {
    case u'\u201c': return u'\u201d';
    case u'\u2018': return u'\u2019';
    case u'\u300c': return u'\u300d';
    case u'\u300e': return u'\u300f';
    case u'"': return u'"';
    case u'\'': return u'\'';
    case u'(': return u')';
    case u'\uff08': return u'\uff09';
    default: return {};
    }
}

// Runs without spaces, as [start, end).
Span runAt(const QString& paragraph, qsizetype at)
{
    qsizetype end = at;
    while (end < paragraph.size() && !paragraph.at(end).isSpace())
        ++end;
    return {at, end};
}

// Where a path's file name that ends at `end` really ends: past the words
// after it, up to the stop of the sentence, when the last of them (before
// its punctuation) has an extension ("final.zip"). `end` otherwise.
qsizetype nameEnd(const QString& paragraph, qsizetype end)
{
    constexpr int kMostWords = 4;
    qsizetype at = end;
    qsizetype found = end;
    for (int words = 0; words < kMostWords; ++words) {
        if (at + 1 >= paragraph.size() || paragraph.at(at) != u' ' || paragraph.at(at + 1).isSpace()
            || paragraph.at(at + 1) == u'/')
            break;
        qsizetype next = at + 1;
        bool stopped = false;
        while (next < paragraph.size() && !paragraph.at(next).isSpace()) {
            if (endsPath(paragraph, next) || paragraph.at(next) == u'/') {
                stopped = true;
                break;
            }
            ++next;
        }
        if (paragraph.at(next == paragraph.size() ? next - 1 : next) == u'/')
            break;
        qsizetype last = next;
        while (last > at + 1 && clings(paragraph.at(last - 1)))
            --last;
        const QString word = paragraph.mid(at + 1, last - at - 1);
        const qsizetype dot = word.lastIndexOf(u'.');
        if (dot > 0 && dot + 1 < word.size() && word.at(dot + 1).isLetterOrNumber())
            found = last;
        if (stopped)
            break;
        at = next;
    }
    return found;
}

// The parts of `paragraph` that break only after a "/": each of `whole`
// where it occurs, then each path: a run without spaces holding a "/", with
// the runs after it up to its last "/" (folder names with spaces), or, in
// quotes, all up to the closing quote. All grown over the punctuation
// touching them.
QList<Span> pathSpans(const QString& paragraph, const QStringList& whole)
{
    QList<Span> spans;
    const auto inside = [&spans](qsizetype at) {
        return std::any_of(spans.cbegin(), spans.cend(), [at](const Span& s) { return s.start <= at && at < s.end; });
    };
    for (const QString& name : whole) {
        if (name.isEmpty())
            continue;
        for (qsizetype at = paragraph.indexOf(name); at >= 0; at = paragraph.indexOf(name, at + name.size())) {
            if (!inside(at))
                spans.append({at, at + name.size()});
        }
    }
    for (qsizetype at = 0; at < paragraph.size();) {
        if (paragraph.at(at).isSpace() || inside(at)) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < paragraph.size() && !paragraph.at(end).isSpace() && !inside(end))
            ++end;
        const QString run = paragraph.mid(at, end - at);
        if (!run.contains(u'/') || run == QStringLiteral("/")) {
            at = end;
            continue;
        }
        // Quoted: the path is all from its opening quote up to the closing
        // one, spaces and all.
        const qsizetype firstSlash = paragraph.indexOf(u'/', at);
        qsizetype open = firstSlash - 1;
        while (open >= at && closingQuote(paragraph.at(open)).isNull())
            --open;
        const QChar close = open >= at ? closingQuote(paragraph.at(open)) : QChar();
        const qsizetype closed = close.isNull() ? -1 : paragraph.indexOf(close, firstSlash);
        if (closed >= end) {
            at = open;
            end = closed + 1;
        } else {
            // Across a space while a "/" follows before the path could end:
            // the space is inside a folder's name.
            while (end < paragraph.size() && paragraph.at(end) == u' ' && end + 1 < paragraph.size()
                   && !paragraph.at(end + 1).isSpace() && paragraph.at(end + 1) != u'/' && !inside(end + 1)) {
                qsizetype slash = -1;
                for (qsizetype i = end + 1; i < paragraph.size() && !endsPath(paragraph, i) && !inside(i); ++i) {
                    if (paragraph.at(i) == u'/') {
                        slash = i;
                        break;
                    }
                    if (paragraph.at(i).isSpace() && (i + 1 >= paragraph.size() || paragraph.at(i + 1) == u'/'))
                        break;
                }
                if (slash < 0)
                    break;
                end = runAt(paragraph, slash).end;
            }
            end = nameEnd(paragraph, end);
        }
        spans.append({at, end});
        at = end;
    }
    for (Span& span : spans) {
        while (span.start > 0 && clings(paragraph.at(span.start - 1)) && !inside(span.start - 1))
            --span.start;
        while (span.end < paragraph.size() && clings(paragraph.at(span.end)) && !inside(span.end))
            ++span.end;
    }
    return spans;
}

// How much of `text` Qt's word wrap puts on a line `width` wide.
qsizetype naturalLine(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    const qsizetype length = line.textLength();
    layout.endLayout();
    return std::max<qsizetype>(length, 1);
}

// The lines of `paragraph`, which starts at `offset` in the whole text.
void paragraphLines(const QString& paragraph, qsizetype offset, const QFont& font, int width,
                    const QStringList& whole, QList<PathWrap::Line>& lines)
{
    const QList<Span> spans = pathSpans(paragraph, whole);
    const qsizetype first = lines.size();
    qsizetype pos = 0;
    while (pos < paragraph.size()) {
        qsizetype end = pos + naturalLine(paragraph.mid(pos), font, width);
        for (const Span& span : spans) {
            if (end >= paragraph.size() || span.start >= end || end >= span.end || paragraph.at(end - 1) == u'/')
                continue;
            // Inside a path: back to just after its last "/" on this line,
            // else before the whole path.
            const qsizetype slash = paragraph.lastIndexOf(u'/', end - 1);
            if (slash >= span.start && slash + 1 > pos)
                end = slash + 1;
            else if (span.start > pos)
                end = span.start;
            break;
        }
        qsizetype last = end;
        while (last > pos && paragraph.at(last - 1).isSpace())
            --last;
        lines.append({offset + pos, last - pos});
        pos = end;
        while (pos < paragraph.size() && paragraph.at(pos).isSpace())
            ++pos;
    }
    if (lines.size() == first)
        lines.append({offset, 0});
}

} // namespace

namespace PathWrap {

QList<Line> lines(const QString& text, const QFont& font, int width, const QStringList& whole)
{
    QList<Line> out;
    qsizetype offset = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        paragraphLines(paragraph, offset, font, width, whole, out);
        offset += paragraph.size() + 1;
    }
    return out;
}

QString wrapped(const QString& text, const QFont& font, int width, const QStringList& whole)
{
    QStringList out;
    for (const Line& line : lines(text, font, width, whole))
        out.append(text.mid(line.start, line.length));
    return out.join(u'\n');
}

int widestPart(const QString& text, const QFont& font, const QStringList& whole)
{
    // Fractional advances, as the layout measures them: a part exactly as
    // wide as the line must fit.
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        for (const Span& span : pathSpans(paragraph, whole)) {
            qsizetype from = span.start;
            while (from < span.end) {
                qsizetype slash = paragraph.indexOf(u'/', from);
                const qsizetype to = slash < 0 || slash >= span.end ? span.end : slash + 1;
                widest = std::max(widest, metrics.horizontalAdvance(paragraph.mid(from, to - from)));
                from = to;
            }
        }
    }
    return widest > 0 ? int(std::ceil(widest)) + 1 : 0;
}

} // namespace PathWrap
