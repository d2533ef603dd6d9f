/*
 * Checks how fonts are named, listed and resolved. pickName is tested on made-up names, so those
 * results don't depend on the machine. The other tests use the installed fonts, and tie the two
 * classes together: a name that FontCatalog lists must be one that FontResolver can turn into that
 * font.
 */
#include "Editing/FontCatalog.h"

#include "Editing/FontResolver.h"
#include "Utilities/NameOrder.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(FontCatalogTest, FullNameFollowsTheUsersLanguage)
{
    using N = FontCatalog::NameInLanguage;
    const QList<N> names = {{"Sans Bold", "en"}, {"無襯線 粗體", "zh-tw"}, {"无衬线 粗体", "zh-cn"},
                            {"Sans Gras", "fr"}, {"Sans Fett", "de-ch"}};
    struct Case {
        const char* locale;
        QList<N> names;
        const char* picked;
    };
    // The rows show the order of preference. An exact locale wins, then the same script, so zh_HK
    // takes the zh-tw name. Next comes the same language, so de_DE takes de-ch, and zh_CN takes a
    // zh-tw name ahead of English. Otherwise English is used, then the first name given, and an
    // empty list gives an empty string.
    const Case cases[] = {
        {"zh_CN", names, "无衬线 粗体"},
        {"zh_TW", names, "無襯線 粗體"},
        {"zh_HK", names, "無襯線 粗體"}, // same script before same language
        {"zh_SG", names, "无衬线 粗体"},
        {"fr_CA", names, "Sans Gras"},
        {"de_DE", names, "Sans Fett"},
        {"ja_JP", names, "Sans Bold"},
        {"C", names, "Sans Bold"},
        {"ja_JP", {{"Sans Gras", "fr"}, {"Sans Fett", "de"}}, "Sans Gras"},
        {"zh_CN", {{"無襯線", "zh-tw"}, {"Sans", "en"}}, "無襯線"},
        {"zh_CN", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontCatalog::pickName(c.names, QString::fromLatin1(c.locale)), QString::fromUtf8(c.picked))
            << c.locale;
}

TEST(FontCatalogTest, InstalledFontsListedOnceInNameOrderAndResolvable)
{
    const QList<FontCatalog::Font> fonts = FontCatalog::list(QStringLiteral("zh_CN"));
    ASSERT_FALSE(fonts.isEmpty());
    QSet<QString> names;
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        EXPECT_FALSE(fonts[i].name.isEmpty());
        EXPECT_FALSE(fonts[i].displayName.isEmpty());
        EXPECT_FALSE(names.contains(fonts[i].name)) << fonts[i].name.toStdString();
        names.insert(fonts[i].name);
        // Comparing neighbours is enough to prove the whole order. Equal display names are
        // allowed, though the font names themselves must be unique.
        if (i > 0) {
            EXPECT_LE(NameOrder::compare(fonts[i - 1].displayName, fonts[i].displayName), 0);
        }
    }
    // What the picker offers, the renderer finds.
    const QString fallback = FontResolver::resolve(QStringLiteral("NoSuchFont-Regular")).family();
    const FontCatalog::Font& some = fonts[fonts.size() / 2];
    // If the sampled font belongs to the fallback family, resolving to that family is correct and
    // the check below would wrongly fail.
    if (!some.displayName.contains(fallback)) {
        EXPECT_NE(FontResolver::resolve(some.name).family(), fallback) << some.name.toStdString();
    }

    // Built once, off the caller's thread.
    QFuture<QList<FontCatalog::Font>> shared = FontCatalog::shared();
    // result() blocks until the list is ready.
    EXPECT_EQ(shared.result(), FontCatalog::shared().result());
    // Display names depend on the locale and shared() is given none, so the count is what can be
    // compared with the zh_CN list.
    EXPECT_EQ(shared.result().size(), fonts.size());
}

// Layers name the other platform's system face by default: the picker shows
// the installed face that stands for it, and the text is drawn in that weight.
TEST(FontResolverTest, TheOtherPlatformsFacesStandInAsNotoCjkOfTheirWeight)
{
    const QList<FontCatalog::Font> fonts = FontCatalog::list(QStringLiteral("zh_CN"));
    const auto listed = [&](const QString& name) {
        return std::any_of(fonts.begin(), fonts.end(), [&](const FontCatalog::Font& f) { return f.name == name; });
    };
    if (!listed(QStringLiteral("NotoSansCJKsc-Bold")))
        GTEST_SKIP() << "Noto Sans CJK SC is not installed";
    struct Row {
        const char* stored;
        const char* shown;
        QFont::Weight weight;
    };
    for (const Row row : {Row{"PingFangSC-Semibold", "NotoSansCJKsc-Bold", QFont::Bold},
                          Row{"PingFangSC-Regular", "NotoSansCJKsc-Regular", QFont::Normal},
                          Row{"PingFangSC-Medium", "NotoSansCJKsc-Medium", QFont::Medium}}) {
        const QString stored = QString::fromLatin1(row.stored);
        EXPECT_EQ(FontResolver::installedName(stored), QString::fromLatin1(row.shown)) << row.stored;
        EXPECT_TRUE(listed(FontResolver::installedName(stored))) << row.stored;
        const QFont font = FontResolver::resolve(stored);
        EXPECT_EQ(font.family(), QStringLiteral("Noto Sans CJK SC")) << row.stored;
        // All three rows resolve to the same family, so the weight is what tells Semibold, drawn
        // as Bold, from Regular and Medium.
        EXPECT_EQ(font.weight(), row.weight) << row.stored;
    }
    EXPECT_EQ(FontResolver::installedName(QStringLiteral("DejaVuSans")), QStringLiteral("DejaVuSans"));
}

} // namespace
