#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Sizes and times as every information panel shows them.
namespace InfoFormatters {

// Decimal units with one decimal (1 kB = 1000 bytes), in the locale's
// words and separator.
QString fileSize(qint64 bytes);
QString fileSize(qint64 bytes, const QLocale& locale);

// Every date and time the interface shows is written here, through ICU's
// patterns: each language's own form (上午/下午 in Taiwan, AM/PM or 24 hours
// as the English locale has it), never Qt's short formats, which print
// CLDR's day-period field as a literal "B".

// A medium date and a short time for seconds since 1970, in the default
// locale (the one the interface formats in) and the user's time zone.
QString dateTime(double seconds);
// The same in a named locale ("de_DE") and zone ("Asia/Shanghai"), made
// afresh for each call.
QString dateTime(double seconds, const QString& localeName, const QString& zoneID);

// dateTime() as a wrapping panel shows it: the date and the time each held
// together by word joiners (U+2060) and no-break spaces, so a narrow column
// breaks a date-time between the two or not at all, never "上午 / 8:25".
QString wrappableDateTime(double seconds);
QString wrappableDateTime(double seconds, const QString& localeName, const QString& zoneID);
// `text` without the word joiners, for the clipboard.
QString withoutJoiners(QString text);

// A short date and a short time (the details table's date column), in the
// same locale and zone; never seconds, whatever the locale: alerts, the
// details table and the file choosers' date column.
QString shortDateTime(double seconds);
QString shortDateTime(const QDateTime& moment); // empty for an invalid one
QString shortDateTime(double seconds, const QString& localeName, const QString& zoneID);

} // namespace InfoFormatters
