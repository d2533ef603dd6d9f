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

// The parts of `paragraph` that break only after a "/": each of `whole`
// where it occurs, then each run without spaces holding a "/" outside
// them, all grown over the punctuation touching them.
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
        if (paragraph.mid(at, end - at).contains(u'/'))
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

QStringList paragraphLines(const QString& paragraph, const QFont& font, int width, const QStringList& whole)
{
    const QList<Span> spans = pathSpans(paragraph, whole);
    QStringList lines;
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
        lines.append(paragraph.mid(pos, last - pos));
        pos = end;
        while (pos < paragraph.size() && paragraph.at(pos).isSpace())
            ++pos;
    }
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

} // namespace

namespace PathWrap {

QString wrapped(const QString& text, const QFont& font, int width, const QStringList& whole)
{
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n'))
        lines += paragraphLines(paragraph, font, width, whole);
    return lines.join(u'\n');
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
