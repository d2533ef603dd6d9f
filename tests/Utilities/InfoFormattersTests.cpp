/*
 * Pins the exact text InfoFormatters makes from byte counts and from Unix timestamps in seconds.
 * Most calls name their locale and zone, so the expected strings do not depend on the machine's
 * settings; calls given only a stamp are held to looser checks. Dates are tested in a long, a
 * short and a wrappable panel form, and the panel form is also turned back into the long one to
 * show that both say the same.
 */
#include "Utilities/InfoFormatters.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

// Units step by 1000, not 1024: 483000 bytes read 483.0 kB. Below the first step the count stays
// whole and takes the locale's word for bytes; from 1000 on one decimal is kept even when it is
// zero.
TEST(InfoFormatters, FileSizesInDecimalUnitsWithTheLocalesWordsAndSeparator)
{
    struct Case {
        const char* locale;
        qint64 bytes;
        QString text;
    };
    const Case cases[] = {
        {"zh_CN", 0, QStringLiteral("0 字节")},
        {"zh_CN", 999, QStringLiteral("999 字节")},
        {"zh_CN", 1000, QStringLiteral("1.0 kB")},
        {"zh_CN", 1500000, QStringLiteral("1.5 MB")},
        {"zh_CN", 1000000000000, QStringLiteral("1.0 TB")},
        {"en_US", 0, QStringLiteral("0 bytes")},
        {"en_US", 999, QStringLiteral("999 bytes")},
        {"en_US", 1000, QStringLiteral("1.0 kB")},
        {"en_US", 1500000, QStringLiteral("1.5 MB")},
        {"zh_TW", 0, QStringLiteral("0 位元組")},
        {"zh_TW", 322, QStringLiteral("322 位元組")},
        {"zh_TW", 1000, QStringLiteral("1.0 kB")},
        {"zh_TW", 483000, QStringLiteral("483.0 kB")},
        {"de_DE", 999, QStringLiteral("999 Bytes")},
        {"de_DE", 1000, QStringLiteral("1,0 kB")},
        {"de_DE", 1500000, QStringLiteral("1,5 MB")},
        {"de_DE", 1000000000000, QStringLiteral("1,0 TB")},
    };
    // Several rows expect the same text, such as "1.0 kB" in three locales, so the message names
    // the row by locale and size.
    for (const Case& c : cases)
        EXPECT_EQ(InfoFormatters::fileSize(c.bytes, QLocale(QString::fromLatin1(c.locale))), c.text)
            << c.locale << " " << c.bytes;
}

TEST(InfoFormatters, DatesWithMediumDateAndShortTimeInTheGivenLocaleAndZone)
{
    const QString shanghai = QStringLiteral("Asia/Shanghai");
    // 2023-11-14 22:13:20 UTC is the 15th at 06:13 in Shanghai.
    const double stamp = 1700000000;
    EXPECT_EQ(InfoFormatters::dateTime(stamp, QStringLiteral("zh_CN"), shanghai), QStringLiteral("2023年11月15日 06:13"));
    // The space before AM is U+202F, a narrow no-break space; an ordinary space here would not
    // compare equal.
    EXPECT_EQ(InfoFormatters::dateTime(stamp, QStringLiteral("en_US"), shanghai),
              QStringLiteral("Nov 15, 2023, 6:13\u202FAM"));
    EXPECT_EQ(InfoFormatters::dateTime(stamp, QStringLiteral("de_DE"), shanghai), QStringLiteral("15.11.2023, 06:13"));
    // In UTC the same stamp is still on the 14th: the zone moves the date, not only the hour.
    EXPECT_EQ(InfoFormatters::dateTime(stamp, QStringLiteral("zh_CN"), QStringLiteral("UTC")),
              QStringLiteral("2023年11月14日 22:13"));

    // Times at the edges are shown as they are; NaN is no time at all.
    EXPECT_EQ(InfoFormatters::dateTime(0, QStringLiteral("de_DE"), shanghai), QStringLiteral("01.01.1970, 08:00"));
    // 1e12 seconds reach about 31,700 years past 1970, so the year needs five digits.
    EXPECT_EQ(InfoFormatters::dateTime(1e12, QStringLiteral("de_DE"), shanghai), QStringLiteral("27.09.33658, 09:46"));
    EXPECT_EQ(InfoFormatters::dateTime(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("de_DE"), shanghai),
              QString());

    // The shared formatter answers alike for every call.
    EXPECT_FALSE(InfoFormatters::dateTime(stamp).isEmpty());
    EXPECT_EQ(InfoFormatters::dateTime(stamp), InfoFormatters::dateTime(stamp));
}

// Taiwan's desktops write 上午 and 下午 around the clock, never CLDR's
// 凌晨 / 中午 / 晚上; noon is 下午12:05 and midnight 上午12:30, as on a
// 12-hour clock in English.
TEST(InfoFormatters, TimesSayMorningOrAfternoonAsTheDesktopWritesThem)
{
    // One clock time per row, in three wordings. 21:19 drops twelve hours to 9:19, while 0:30 and
    // 12:05 both show 12 as the hour; a plain hour modulo 12 would print 0 for them.
    const struct {
        int hour, minute;
        const char* taiwan;
        const char* english;
        const char* mainland;
    } cases[] = {
        {21, 19, "下午9:19", "9:19\u202FPM", "21:19"},
        {0, 30, "上午12:30", "12:30\u202FAM", "00:30"},
        {12, 5, "下午12:05", "12:05\u202FPM", "12:05"},
        {9, 0, "上午9:00", "9:00\u202FAM", "09:00"},
    };
    // The stamps are built in UTC and shown in UTC, so each row's hour and minute come back
    // unshifted.
    const QString utc = QStringLiteral("UTC");
    for (const auto& c : cases) {
        const double stamp = double(QDateTime(QDate(2026, 3, 5), QTime(c.hour, c.minute), QTimeZone::utc()).toSecsSinceEpoch());
        SCOPED_TRACE(c.taiwan);
        for (const char* taiwan : {"zh_TW", "zh_Hant"}) {
            const QString locale = QString::fromLatin1(taiwan);
            EXPECT_EQ(InfoFormatters::dateTime(stamp, locale, utc), QStringLiteral("2026年3月5日 ") + QString::fromUtf8(c.taiwan));
            EXPECT_EQ(InfoFormatters::shortDateTime(stamp, locale, utc), QStringLiteral("2026/3/5 ") + QString::fromUtf8(c.taiwan));
            // Joiners stand between the characters of the time, so the row's text matches only
            // once they are removed.
            EXPECT_TRUE(InfoFormatters::withoutJoiners(InfoFormatters::wrappableDateTime(stamp, locale, utc))
                            .replace(QChar(QChar::Nbsp), QLatin1Char(' '))
                            .endsWith(QString::fromUtf8(c.taiwan)));
        }
        EXPECT_EQ(InfoFormatters::dateTime(stamp, QStringLiteral("en_US"), utc),
                  QStringLiteral("Mar 5, 2026, ") + QString::fromUtf8(c.english));
        EXPECT_EQ(InfoFormatters::dateTime(stamp, QStringLiteral("zh_CN"), utc),
                  QStringLiteral("2026年3月5日 ") + QString::fromUtf8(c.mainland));
        // Hong Kong's own pattern already says 上午 / 下午.
        EXPECT_TRUE(InfoFormatters::dateTime(stamp, QStringLiteral("zh_HK"), utc).endsWith(QString::fromUtf8(c.taiwan)));
    }
}

// The panel's form breaks only after the space between the date and the
// time (the literal before it stays with the date); without its joiners it
// is dateTime()'s text with no-break spaces inside the date and the time.
TEST(InfoFormatters, APanelsDateTimeBreaksOnlyBetweenDateAndTime)
{
    const QString shanghai = QStringLiteral("Asia/Shanghai");
    // 2026-12-14 23:59 in Shanghai.
    const double stamp = 1797263940;
    const struct {
        const char* locale;
        QString date; // with the literal that ends it
        QString time;
    } cases[] = {
        {"zh_TW", QStringLiteral("2026年12月14日"), QStringLiteral("下午11:59")},
        {"en_US", QStringLiteral("Dec 14, 2026,"), QStringLiteral("11:59\u202FPM")},
        {"zh_CN", QStringLiteral("2026年12月14日"), QStringLiteral("23:59")},
        {"de_DE", QStringLiteral("14.12.2026,"), QStringLiteral("23:59")},
    };
    // U+2060, the word joiner, has no width and forbids a line break where it stands.
    const QChar joiner(0x2060);
    // Builds the expected unbreakable piece: "ab c" becomes a, joiner, b, joiner, no-break space,
    // joiner, c. Only the ordinary space is exchanged; the U+202F before PM stays.
    auto held = [&](const QString& part) {
        QString out;
        for (qsizetype i = 0; i < part.size(); ++i)
            out += (i ? QString(joiner) : QString()) + (part[i] == QLatin1Char(' ') ? QChar(QChar::Nbsp) : part[i]);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString plain = InfoFormatters::dateTime(stamp, QString::fromLatin1(c.locale), shanghai);
        // Stops unless the row's two pieces add up to the plain text, because the panel's expected
        // form is built from the same pieces.
        ASSERT_EQ(plain, c.date + QLatin1Char(' ') + c.time);
        const QString panel = InfoFormatters::wrappableDateTime(stamp, QString::fromLatin1(c.locale), shanghai);
        // The joiner after the date ties the space to it, which leaves one spot without a joiner:
        // between that space and the first character of the time.
        EXPECT_EQ(panel, held(c.date) + joiner + QLatin1Char(' ') + held(c.time));
        EXPECT_EQ(InfoFormatters::withoutJoiners(panel).replace(QChar(QChar::Nbsp), QLatin1Char(' ')), plain);
    }
    EXPECT_TRUE(InfoFormatters::wrappableDateTime(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("en_US"), shanghai)
                    .isEmpty());
}

// The details table's dates: short styles in every locale, never seconds,
// also where the C locale would give them.
TEST(InfoFormatters, ShortDatesHaveNoSecondsInAnyLocale)
{
    const QString shanghai = QStringLiteral("Asia/Shanghai");
    // This stamp falls 20 seconds past the minute, so a form that printed seconds would contain
    // ":20", which the checks below look for.
    const double stamp = 1700000000;
    EXPECT_EQ(InfoFormatters::shortDateTime(stamp, QStringLiteral("zh_CN"), shanghai), QStringLiteral("2023/11/15 06:13"));
    EXPECT_EQ(InfoFormatters::shortDateTime(stamp, QStringLiteral("en_US"), shanghai),
              QStringLiteral("11/15/23, 6:13\u202FAM"));
    EXPECT_EQ(InfoFormatters::shortDateTime(stamp, QStringLiteral("de_DE"), shanghai), QStringLiteral("15.11.23, 06:13"));
    const QString c = InfoFormatters::shortDateTime(stamp, QStringLiteral("C"), shanghai);
    EXPECT_TRUE(c.contains(QStringLiteral("06:13")) || c.contains(QStringLiteral("6:13"))) << c.toStdString();
    EXPECT_FALSE(c.contains(QStringLiteral(":20"))) << c.toStdString();
    EXPECT_TRUE(InfoFormatters::shortDateTime(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("C"), shanghai).isEmpty());
    EXPECT_FALSE(InfoFormatters::shortDateTime(stamp).contains(QStringLiteral(":20")));
}
