#pragma once

#include <QLocale>
#include <QString>

// Sizes and times as every information panel shows them.
namespace InfoFormatters {

// Decimal units with one decimal (1 kB = 1000 bytes), in the locale's
// words and separator.
QString fileSize(qint64 bytes);
QString fileSize(qint64 bytes, const QLocale& locale);

// A medium date and a short time for seconds since 1970, in the default
// locale (the one the interface formats in) and the user's time zone. The formatter is made once; main thread only.
QString dateTime(double seconds);
// The same in a named locale ("de_DE") and zone ("Asia/Shanghai"), made
// afresh for each call.
QString dateTime(double seconds, const QString& localeName, const QString& zoneID);

// A short date and a short time (the details table's date column), in the
// same locale and zone; never seconds, whatever the locale. Main
// thread only, like dateTime.
QString shortDateTime(double seconds);
QString shortDateTime(double seconds, const QString& localeName, const QString& zoneID);

} // namespace InfoFormatters
