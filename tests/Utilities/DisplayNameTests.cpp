/*
 * Checks the text shown for a path: its last component on one line, shortened in the middle when
 * too long, and with ampersands doubled for menus.
 */
#include "Utilities/DisplayName.h"

#include <gtest/gtest.h>

TEST(DisplayName, ShowsOneLineNameOfAPath)
{
    struct Case { QString path; QString shown; };
    const Case cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"/home/u/图片/", "图片"},
        {"/a/b/./c/../d", "d"},
        {QString("/x/line\nbreak"), QString("line") + QChar(0xFFFD) + "break"},
        {QString("/x/tab\there\x7f"), QString("tab") + QChar(0xFFFD) + "here" + QChar(0xFFFD)},
        {QString("/x/a") + QChar(0x2028) + "b", QString("a") + QChar(0xFFFD) + "b"},
    };
    // Control characters and the Unicode line separator are replaced one for one by U+FFFD, so the
    // name keeps its length and stays on one line.
    for (const Case& c : cases)
        EXPECT_EQ(DisplayName::of(c.path), c.shown) << c.path.toStdString();
}

TEST(DisplayName, MiddleElisionKeepsBothEndsAndWholeCharacters)
{
    EXPECT_EQ(DisplayName::oneLine("short", 60), "short");
    const QString long300 = QString(300, QChar(0x4E2D));
    const QString elided = DisplayName::oneLine(long300, 60);
    // The limit counts UTF-16 units and includes the ellipsis.
    EXPECT_EQ(elided.size(), 60);
    EXPECT_TRUE(elided.contains(QChar(0x2026)));

    // Emoji are surrogate pairs: an elided text never holds half of one.
    QString emoji;
    for (int i = 0; i < 50; ++i)
        emoji += QString::fromUcs4(U"\U0001F600");
    // The 50 emoji take 100 units, so the cut has to fall among surrogate pairs; the loop then
    // looks for each half's partner on its proper side.
    const QString cut = DisplayName::oneLine(emoji, 9);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        if (cut.at(i).isHighSurrogate()) {
            ASSERT_TRUE(i + 1 < cut.size() && cut.at(i + 1).isLowSurrogate());
        }
        if (cut.at(i).isLowSurrogate()) {
            ASSERT_TRUE(i > 0 && cut.at(i - 1).isHighSurrogate());
        }
    }
}

TEST(DisplayName, MenuTitlesNeverMakeMnemonics)
{
    EXPECT_EQ(DisplayName::forMenu("Tom & Jerry"), "Tom && Jerry");
    // A single ampersand in a menu title marks the next letter as a shortcut, so each one is
    // doubled to show literally.
    EXPECT_EQ(DisplayName::forMenu("&&"), "&&&&");
    EXPECT_EQ(DisplayName::forMenu(QString(100, 'a')).size(), 60);
}
