/*
 * Supplies what the list and the details table show besides the records themselves: folder order,
 * the mapping between headers and sort keys, and cell texts. The column table is the base for
 * titles and widths, and its order must match the Column enum. Cell texts are built on request,
 * and only type names are remembered, in a mutex-guarded cache inside typeText(). The widest-text
 * functions go through the same formatters as the cells, so what is measured matches what is
 * drawn.
 */
#include "App/Browser/DetailsRows.h"

#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace DetailsRows {

const std::array<ColumnInfo, 4>& columns()
{
    static const std::array<ColumnInfo, 4> all{{
        {Column::Name, TEXT_NOOP("名称"), 120, 280},
        {Column::ModifiedAt, TEXT_NOOP("修改日期"), 80, 150},
        {Column::Type, TEXT_NOOP("类型"), 60, 130},
        {Column::Size, TEXT_NOOP("大小"), 60, 90},
    }};
    return all;
}

QString title(Column column)
{
    // Indexes the table by the enum's value, so reordering either one alone would give columns the
    // wrong titles.
    return Localization::text(columns()[size_t(column)].title);
}

QStringList orderedFolders(const QStringList& folders, const QHash<QString, double>& folderDates,
                           AppState::SortKey key, bool ascending)
{
    QStringList out = folders;
    // Only the date key sorts here; for the name key the incoming order is taken as ascending.
    // With dates a=5, b missing and c=5, ascending gives b, a, c. Descending reverses that whole
    // result to c, a, b, so equal dates swap too.
    if (key == AppState::SortKey::ModifiedAt) {
        std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
            return folderDates.value(a, 0) < folderDates.value(b, 0);
        });
    }
    if (!ascending && (key == AppState::SortKey::Filename || key == AppState::SortKey::ModifiedAt))
        std::reverse(out.begin(), out.end());
    return out;
}

std::optional<Column> sortColumn(AppState::SortKey key)
{
    switch (key) {
    case AppState::SortKey::Filename: return Column::Name;
    case AppState::SortKey::ModifiedAt: return Column::ModifiedAt;
    case AppState::SortKey::Format: return Column::Type;
    case AppState::SortKey::FileSize: return Column::Size;
    case AppState::SortKey::CreatedAt: return std::nullopt;
    }
    return std::nullopt;
}

Sort headerClicked(Column column, const Sort& current)
{
    // This mapping is the inverse of sortColumn() and has to change together with it. When the
    // current key is CreatedAt, no column matches, so any click starts ascending.
    AppState::SortKey key = AppState::SortKey::Filename;
    switch (column) {
    case Column::Name: key = AppState::SortKey::Filename; break;
    case Column::ModifiedAt: key = AppState::SortKey::ModifiedAt; break;
    case Column::Type: key = AppState::SortKey::Format; break;
    case Column::Size: key = AppState::SortKey::FileSize; break;
    }
    if (key == current.key)
        return {key, !current.ascending};
    return {key, true};
}

QString dateText(double modifiedAt)
{
    // Up to the year 9999; anything beyond is no date a file really has.
    if (!std::isfinite(modifiedAt) || modifiedAt <= 0 || modifiedAt > 253402300799.0)
        return {};
    // The information panel's formatter in its short styles: no seconds,
    // whatever the locale.
    return InfoFormatters::shortDateTime(modifiedAt);
}

QString sizeText(qint64 bytes)
{
    return InfoFormatters::fileSize(bytes);
}

namespace {
// The system's type names in Traditional Chinese call a video file 視訊
// ("MPEG-4 視訊"), where the rest of the window says 影片.
QString taiwanWords(const QMimeType& type, QString comment)
{
    // Limited to video types so that the same word in another type's description stays as it is.
    if (Localization::interfaceLanguage() == QLatin1String("zh-Hant")
        && type.name().startsWith(QLatin1String("video/")))
        comment.replace(QStringLiteral("視訊"), QStringLiteral("影片"));
    return comment;
}
} // namespace

QString typeText(const QString& format)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    // Lowercasing before the key is built lets "JPG" and "jpg" share one cache entry.
    const QString extension = format.toLower();
    // The words depend on the interface language, which may change.
    const QString key = Localization::interfaceLanguage() + QLatin1Char('/') + extension;
    {
        // The lock is released before the MIME lookup, so a slow lookup does not hold up other
        // threads. Two threads may therefore both miss and compute the same key; the later insert
        // replaces the earlier one.
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QString text;
    if (extension.isEmpty()) {
        text = Localization::text("文件");
    } else {
        // MatchExtension looks at the name alone, so the made-up file "x.jpg" need not exist. An
        // unknown extension yields the default type, which the test below turns into the generic
        // text.
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault() && !type.comment().isEmpty())
            text = taiwanWords(type, type.comment());
        else
            text = Localization::format("%@ 文件", extension.toUpper());
    }
    QMutexLocker lock(&mutex);
    cache.insert(key, text);
    return text;
}

QString folderTypeText()
{
    return Localization::text("文件夹");
}

QStringList widestSizeTexts()
{
    // Qt's SI sizes change unit at 1000 and show one decimal, rounded: just
    // under the next unit reads "1,000.0 kB".
    QStringList out;
    // One value per unit, each just below a power of 1000. A qint64 ends near 9.2 × 10^18, so a
    // still larger unit would show a single digit before the decimal.
    for (const qint64 bytes : {qint64(999), qint64(999'999), qint64(999'999'999), qint64(999'999'999'999),
                               qint64(999'999'999'999'999), qint64(999'999'999'999'999'999)})
        out << sizeText(bytes);
    return out;
}

QStringList widestDateTexts()
{
    QStringList out;
    // Day 28 exists in every month, and hour 22 also reads as a two-digit 10 on a twelve-hour
    // clock. The result is 24 candidates, built in local time.
    for (int month = 1; month <= 12; ++month) {
        for (const int hour : {10, 22}) {
            const QDateTime moment(QDate(2026, month, 28), QTime(hour, 58));
            out << dateText(double(moment.toSecsSinceEpoch()));
        }
    }
    return out;
}

QString detailLine(const ImageRecord& record)
{
    QStringList parts;
    // Tests whether both dimensions are present, not whether they are nonzero. Without them the
    // line starts with the size.
    if (record.width && record.height)
        parts << QStringLiteral("%1 × %2").arg(*record.width).arg(*record.height);
    parts << sizeText(record.fileSize);
    if (!record.format.isEmpty())
        parts << record.format.toUpper();
    return parts.join(QStringLiteral(" · "));
}

} // namespace DetailsRows
