/*
 * Turns paths and free text into single-line labels. of() and oneLine() both pass through
 * replaceControls(), and forMenu() builds on oneLine().
 */
#include "Utilities/DisplayName.h"

#include <QDir>

namespace DisplayName {

namespace {

QString replaceControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0, DEL, C1 and the Unicode line and paragraph separators.
        const bool control = u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029;
        // One unit replaces one unit, so the length never changes.
        out.append(control ? QChar(0xFFFD) : c);
    }
    return out;
}

// Moves `index` off the low half of a surrogate pair.
qsizetype boundary(const QString& s, qsizetype index, bool forward)
{
    if (index > 0 && index < s.size() && s.at(index).isLowSurrogate())
        return forward ? index + 1 : index - 1;
    return index;
}

} // namespace

QString of(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    // The root has nothing after its slash and would otherwise give an empty name.
    if (cleaned == QLatin1String("/"))
        return QStringLiteral("/");
    const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'));
    return replaceControls(slash < 0 ? cleaned : cleaned.mid(slash + 1));
}

QString oneLine(const QString& text, int maxChars)
{
    const QString line = replaceControls(text);
    if (maxChars < 1 || line.size() <= maxChars)
        return line;
    // One place is kept for the ellipsis: a limit of 10 keeps 9, five at the head and four at the
    // tail. Both cuts move away from the kept text, so a split surrogate pair is dropped whole.
    const qsizetype keep = qMax(1, maxChars - 1);
    const qsizetype head = boundary(line, (keep + 1) / 2, false);
    const qsizetype tailStart = boundary(line, line.size() - (keep - (keep + 1) / 2), true);
    return line.left(head) + QChar(0x2026) + line.mid(tailStart);
}

QString forMenu(const QString& text, int maxChars)
{
    QString line = oneLine(text, maxChars);
    // Doubled after eliding, so a cut cannot separate a pair; the result may exceed maxChars.
    line.replace(QLatin1Char('&'), QLatin1String("&&"));
    return line;
}

} // namespace DisplayName
