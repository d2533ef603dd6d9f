#include "Utilities/InfoFormatters.h"

#include <QDateTime>

#include <unicode/datefmt.h>
#include <unicode/fpositer.h>
#include <unicode/smpdtfmt.h>
#include <unicode/udat.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace InfoFormatters {

namespace {

// CLDR gives Chinese times a day period of five words (凌晨12:30, 中午12:05,
// 晚上9:19); Taiwan's desktops and file managers write 上午 and 下午, as
// the plain AM/PM field does. Quoted text in the pattern stays as it is.
void useAmPm(icu::DateFormat* format, const icu::Locale& locale)
{
    if (!format || std::strcmp(locale.getLanguage(), "zh") != 0
        || format->getDynamicClassID() != icu::SimpleDateFormat::getStaticClassID())
        return;
    auto* simple = static_cast<icu::SimpleDateFormat*>(format);
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    bool quoted = false;
    bool changed = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && (c == u'B' || c == u'b')) {
            pattern.setCharAt(i, u'a');
            changed = true;
        }
    }
    if (changed)
        simple->applyPattern(pattern);
}

std::unique_ptr<icu::DateFormat> makeFormat(const QString& localeName, icu::TimeZone* zone,
                                            icu::DateFormat::EStyle dateStyle = icu::DateFormat::kMedium)
{
    const icu::Locale locale(localeName.toUtf8().constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(dateStyle, icu::DateFormat::kShort, locale));
    useAmPm(format.get(), locale);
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

constexpr QChar kWordJoiner(0x2060);

bool isTimeField(int field)
{
    switch (field) {
    case UDAT_HOUR_OF_DAY1_FIELD:
    case UDAT_HOUR_OF_DAY0_FIELD:
    case UDAT_MINUTE_FIELD:
    case UDAT_SECOND_FIELD:
    case UDAT_FRACTIONAL_SECOND_FIELD:
    case UDAT_AM_PM_FIELD:
    case UDAT_HOUR1_FIELD:
    case UDAT_HOUR0_FIELD:
    case UDAT_TIMEZONE_FIELD:
    case UDAT_TIMEZONE_RFC_FIELD:
    case UDAT_TIMEZONE_GENERIC_FIELD:
    case UDAT_TIMEZONE_SPECIAL_FIELD:
    case UDAT_TIMEZONE_LOCALIZED_GMT_OFFSET_FIELD:
    case UDAT_TIMEZONE_ISO_FIELD:
    case UDAT_TIMEZONE_ISO_LOCAL_FIELD:
    case UDAT_AM_PM_MIDNIGHT_NOON_FIELD:
    case UDAT_FLEXIBLE_DAY_PERIOD_FIELD:
        return true;
    default:
        return false;
    }
}

// `formatter`'s text made one unbreakable run but for the one break between
// the date and the time: after the space that parts them (the literal before
// it, "日" or ",", stays with the date), else where the time begins. Spaces
// inside become no-break spaces and a joiner stands between the other
// characters.
QString wrappable(icu::DateFormat* formatter, double seconds)
{
    if (!formatter || !std::isfinite(seconds))
        return format(formatter, seconds);
    icu::UnicodeString icuText;
    icu::FieldPositionIterator fields;
    UErrorCode status = U_ZERO_ERROR;
    formatter->format(seconds * 1000.0, icuText, &fields, status);
    const QString text(reinterpret_cast<const QChar*>(icuText.getBuffer()), icuText.length());
    if (U_FAILURE(status))
        return text;
    struct Run {
        int begin = -1;
        int end = -1;
    } date, time;
    icu::FieldPosition field;
    while (fields.next(field)) {
        Run& run = isTimeField(field.getField()) ? time : date;
        run.begin = run.begin < 0 ? field.getBeginIndex() : std::min(run.begin, field.getBeginIndex());
        run.end = std::max(run.end, field.getEndIndex());
    }
    if (date.begin < 0 || time.begin < 0)
        return text;
    // The literal text between the two runs, whichever comes first.
    const int gapBegin = date.end <= time.begin ? date.end : time.end;
    const int gapEnd = date.end <= time.begin ? time.begin : date.begin;
    int breakAt = gapEnd;
    for (int i = gapEnd - 1; i >= gapBegin; --i) {
        if (text.at(i).isSpace()) {
            breakAt = i + 1;
            break;
        }
    }
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Not between the halves of a surrogate pair.
        if (i > 0 && i != breakAt && !c.isLowSurrogate())
            out += kWordJoiner;
        const bool inGap = i >= gapBegin && i < gapEnd;
        out += c == QLatin1Char(' ') && !inGap ? QChar(QChar::Nbsp) : c;
    }
    return out;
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

QString wrappableDateTime(double seconds)
{
    return wrappable(current(icu::DateFormat::kMedium), seconds);
}

QString wrappableDateTime(double seconds, const QString& localeName, const QString& zoneID)
{
    const QByteArray zone = zoneID.toUtf8();
    const std::unique_ptr<icu::DateFormat> f =
        makeFormat(localeName, icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
    return wrappable(f.get(), seconds);
}

QString withoutJoiners(QString text)
{
    return text.remove(kWordJoiner);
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
