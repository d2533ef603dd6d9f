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
        return QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)), QLocale::ShortFormat);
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

QString dateTime(double seconds)
{
    static const std::unique_ptr<icu::DateFormat> shared =
        makeFormat(QLocale().name(), icu::TimeZone::createDefault());
    return format(shared.get(), seconds);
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
    static const std::unique_ptr<icu::DateFormat> shared =
        makeFormat(QLocale().name(), icu::TimeZone::createDefault(), icu::DateFormat::kShort);
    return format(shared.get(), seconds);
}

QString shortDateTime(double seconds, const QString& localeName, const QString& zoneID)
{
    const QByteArray zone = zoneID.toUtf8();
    const std::unique_ptr<icu::DateFormat> f = makeFormat(
        localeName, icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())), icu::DateFormat::kShort);
    return format(f.get(), seconds);
}

} // namespace InfoFormatters
