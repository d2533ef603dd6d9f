/*
 * Checks that coordinates are written with exactly six decimals, rounded, as 12.3456789 becomes
 * 12.345679.
 */
#include "Utilities/CoordinateText.h"

#include <gtest/gtest.h>

#include <QLocale>

TEST(CoordinateText, SixDecimalsWithAPointWhateverTheLocale)
{
    const QLocale before;
    // German writes a decimal comma, so text that followed the default locale would fail here.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    struct Case {
        double degrees;
        const char* text;
    };
    const Case cases[] = {
        {48.8584, "48.858400"},  {2.2945, "2.294500"},    {-33.8568, "-33.856800"}, {-0.1275, "-0.127500"},
        {90, "90.000000"},       {-180, "-180.000000"},   {0, "0.000000"},          {12.3456789, "12.345679"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoordinateText::sixDecimals(c.degrees), QString::fromLatin1(c.text)) << c.degrees;
    // The default locale is process-wide and would otherwise reach later tests.
    QLocale::setDefault(before);
}
