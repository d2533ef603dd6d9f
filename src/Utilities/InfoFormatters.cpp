#include "Utilities/InfoFormatters.h"

#include <QDateTime>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace InfoFormatters {

namespace {

std::unique_ptr<icu::DateFormat> makeFormat(const QString& localeName, icu::TimeZone* zone,
                                            icu::DateFormat::EStyle dateStyle = icu::DateFormat::kMedium)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        dateStyle, icu::DateFormat::kShort, icu::Locale(localeName.toUtf8().constData())));
    if (format && zone)
        format->adoptTimeZone(zone);
    else
        delete zone;
    return format;
}

QString format(icu::DateFormat* format, double seconds)
{
    // ICU's calendars hold years far beyond any file time, but not NaN.
    if (!std::isfinite(seconds))
        return QString();
    if (!format) {
        if (std::abs(seconds) > 1e12)
            return QString::number(seconds, 'f', 0);
        // Qt's own short formats print CLDR's day-period letter "B" as a
        // literal (Taiwan's "Bh:mm"); digits in 24-hour form read everywhere.
        return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)),
                                     QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    icu::UnicodeString text;
    format->format(seconds * 1000.0, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString fileSize(qint64 bytes)
{
    return fileSize(bytes, QLocale());
}

QString fileSize(qint64 bytes, const QLocale& locale)
{
    // Qt's data leaves the byte in English for Traditional Chinese, where
    // Taiwan's file managers say 位元組.
    if (locale.script() == QLocale::TraditionalHanScript && bytes > -1000 && bytes < 1000)
        return locale.toString(bytes) + QStringLiteral(" 位元組");
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

namespace {

// The formatter of the default locale, made again when the interface's
// locale changes; one per thread, as ICU's formatters are not shared.
icu::DateFormat* current(icu::DateFormat::EStyle dateStyle)
{
    struct Made {
        QString locale;
        std::unique_ptr<icu::DateFormat> format;
    };
    thread_local Made made[2];
    Made& m = made[dateStyle == icu::DateFormat::kShort ? 1 : 0];
    const QString name = QLocale().name();
    if (!m.format || m.locale != name) {
        m.format = makeFormat(name, icu::TimeZone::createDefault(), dateStyle);
        m.locale = name;
    }
    return m.format.get();
}

} // namespace

QString dateTime(double seconds)
{
    return format(current(icu::DateFormat::kMedium), seconds);
}

QString dateTime(double seconds, const QString& localeName, const QString& zoneID)
{
    const QByteArray zone = zoneID.toUtf8();
    const std::unique_ptr<icu::DateFormat> f =
        makeFormat(localeName, icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
    return format(f.get(), seconds);
}

QString shortDateTime(double seconds)
{
    return format(current(icu::DateFormat::kShort), seconds);
}

QString shortDateTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return QString();
    return shortDateTime(double(moment.toMSecsSinceEpoch()) / 1000.0);
}

QString shortDateTime(double seconds, const QString& localeName, const QString& zoneID)
{
    const QByteArray zone = zoneID.toUtf8();
    const std::unique_ptr<icu::DateFormat> f = makeFormat(
        localeName, icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())), icu::DateFormat::kShort);
    return format(f.get(), seconds);
}

} // namespace InfoFormatters
