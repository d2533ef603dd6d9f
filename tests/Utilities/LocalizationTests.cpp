#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace {

// A catalog held in memory: source → its forms (one, or one per plural).
class FakeCatalog : public QTranslator {
public:
    QHash<QString, QStringList> entries;

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "Lumvex") != 0)
            return {};
        QString key = QString::fromUtf8(source);
        if (disambiguation && *disambiguation)
            key = QString::fromUtf8(disambiguation) + QLatin1Char('|') + key;
        const QStringList forms = entries.value(key);
        if (forms.isEmpty())
            return {};
        if (forms.size() == 1)
            return n < 0 ? forms.first() : QString(); // as Qt's: no plural forms, no answer for a count
        return forms.value(n == 1 ? 0 : 1);
    }
    bool isEmpty() const override { return false; }
};

class Installed {
public:
    explicit Installed(FakeCatalog& catalog) : m_catalog(catalog) { QCoreApplication::installTranslator(&catalog); }
    ~Installed() { QCoreApplication::removeTranslator(&m_catalog); }

private:
    FakeCatalog& m_catalog;
};

} // namespace

// What a catalog answers reaches the screen only when it is whole: a missing,
// empty or placeholder-changing entry shows the built-in Chinese instead.
TEST(Localization, BadCatalogEntriesFallBackToTheBuiltInText)
{
    FakeCatalog catalog;
    catalog.entries = {
        {QStringLiteral("好"), {QStringLiteral("OK")}},
        {QStringLiteral("取消"), {QString()}},
        {QStringLiteral("已选 %lld 项"), {QStringLiteral("Selected")}},
        {QStringLiteral("要将“%@”移到废纸篓吗？"), {QStringLiteral("Move “%@” and %@ to the Trash?")}},
        {QStringLiteral("找到 %lld 项（共 %lld 项）"), {QStringLiteral("Found %lld of %1 items")}},
        {QStringLiteral("已保存“%@”"), {QStringLiteral("Saved “%@”")}},
    };
    Installed installed(catalog);
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"好", "OK"},
        {"没有这一条", "没有这一条"},
        {"取消", "取消"},
        {"已选 %lld 项", "已选 %lld 项"},
        {"要将“%@”移到废纸篓吗？", "要将“%@”移到废纸篓吗？"},
        {"找到 %lld 项（共 %lld 项）", "找到 %lld 项（共 %lld 项）"},
        {"已保存“%@”", "Saved “%@”"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::text(c.key), QString::fromUtf8(c.shown)) << c.key;
    EXPECT_EQ(Localization::format("要将“%@”移到废纸篓吗？", QStringLiteral("a.jpg")), QStringLiteral("要将“a.jpg”移到废纸篓吗？"));
}

// The first integer picks the plural form; an entry without plural forms
// answers every count, and placeholders of another kind may move.
TEST(Localization, CountsPickPluralFormsAndEntriesWithoutThemStillAnswer)
{
    FakeCatalog catalog;
    catalog.entries = {
        {QStringLiteral("已移到废纸篓 %lld 项"), {QStringLiteral("Moved %lld item to the Trash"), QStringLiteral("Moved %lld items to the Trash")}},
        {QStringLiteral("已从“%@”移除 %lld 项"), {QStringLiteral("Removed %lld item from “%@”"), QStringLiteral("Removed %lld items from “%@”")}},
        {QStringLiteral("共 %lld 项"), {QStringLiteral("Items: %lld")}},
        {QStringLiteral("folder|图片"), {QStringLiteral("Pictures")}},
        {QStringLiteral("图片"), {QStringLiteral("Image")}},
    };
    Installed installed(catalog);
    EXPECT_EQ(Localization::format("已移到废纸篓 %lld 项", 1), QStringLiteral("Moved 1 item to the Trash"));
    EXPECT_EQ(Localization::format("已移到废纸篓 %lld 项", 3), QStringLiteral("Moved 3 items to the Trash"));
    EXPECT_EQ(Localization::format("已从“%@”移除 %lld 项", QStringLiteral("旅行"), 2), QStringLiteral("Removed 2 items from “旅行”"));
    EXPECT_EQ(Localization::format("共 %lld 项", 5), QStringLiteral("Items: 5"));
    EXPECT_EQ(Localization::format("共 %lld 项", 1), QStringLiteral("Items: 1"));
    EXPECT_EQ(Localization::text("图片", "folder"), QStringLiteral("Pictures"));
    EXPECT_EQ(Localization::text("图片"), QStringLiteral("Image"));
}

// A sentence fills the same values as its key in any order; a numbered
// placeholder ("%2$@") still counts as its kind.
TEST(Localization, PlaceholdersCompareAsKindsWhateverTheirPositions)
{
    using Localization::placeholders;
    EXPECT_EQ(placeholders(QStringLiteral("%@ 中有 %lld 个")), placeholders(QStringLiteral("%lld in %@")));
    EXPECT_EQ(placeholders(QStringLiteral("从“%@”移除“%@”")), placeholders(QStringLiteral("Remove %2$@ from %1$@")));
    EXPECT_EQ(placeholders(QStringLiteral("%lld / %lld")), placeholders(QStringLiteral("%2$lld of %1$lld")));
    EXPECT_NE(placeholders(QStringLiteral("%lld / %lld")), placeholders(QStringLiteral("%lld")));
    EXPECT_NE(placeholders(QStringLiteral("%@")), placeholders(QStringLiteral("%1")));
    EXPECT_NE(placeholders(QStringLiteral("%@")), placeholders(QStringLiteral("%1$lld")));
    EXPECT_EQ(placeholders(QStringLiteral("100%，50%")), QStringList());
}

// "%2$@" is the key's second text, "%1$lld" its first integer: a catalog
// may put the values of one kind in another order. Numbers that do not name
// each value once show the built-in sentence.
TEST(Localization, NumberedPlaceholdersPutEachValueInItsPlace)
{
    FakeCatalog catalog;
    catalog.entries = {
        {QStringLiteral("要从相册“%@”移除“%@”，还是把文件移到废纸篓？"),
         {QStringLiteral("Remove \"%2$@\" from the album \"%1$@\", or move the file to the Trash?")}},
        {QStringLiteral("第 %lld 页，共 %lld 页：%@"), {QStringLiteral("%1$@ (%2$lld pages; this is %1$lld)")}},
        {QStringLiteral("%@ → %@"), {QStringLiteral("%1$@ → %1$@")}},
        {QStringLiteral("%@，%@"), {QStringLiteral("%2$@ and %@")}},
        {QStringLiteral("%@（%@）"), {QStringLiteral("%3$@ (%1$@)")}},
    };
    Installed installed(catalog);
    EXPECT_EQ(Localization::format("要从相册“%@”移除“%@”，还是把文件移到废纸篓？", QStringLiteral("Taipei Trip"),
                                   QStringLiteral("photo2.jpg")),
              QStringLiteral("Remove \"photo2.jpg\" from the album \"Taipei Trip\", or move the file to the Trash?"));
    // Mixed kinds number each kind on its own; the first integer still picks the form.
    EXPECT_EQ(Localization::format("第 %lld 页，共 %lld 页：%@", 2, 9, QStringLiteral("a.pdf")),
              QStringLiteral("a.pdf (9 pages; this is 2)"));
    // A value that itself holds a placeholder is never filled again.
    EXPECT_EQ(Localization::fill(QStringLiteral("%2$@ / %1$@"), {}, {QStringLiteral("%2$@"), QStringLiteral("b")}),
              QStringLiteral("b / %2$@"));
    for (const char* key : {"%@ → %@", "%@，%@", "%@（%@）"})
        EXPECT_EQ(Localization::text(key), QString::fromUtf8(key)) << key;
}
