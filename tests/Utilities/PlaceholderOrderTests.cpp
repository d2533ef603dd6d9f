/*
 * Fills each row's sentence with marked values in the English and the Taiwan catalog and reads
 * back the order in which the marks appear. A catalog is installed for the whole process; then
 * each key is looked up through Localization, looked up again straight through Qt for comparison,
 * and filled. The marks found in the result become a short string that must equal the row's column
 * for that language.
 */
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Every key that fills two or more values of one kind, and where its values
// land in each catalog: "1A2" reads "the first count, then the first text,
// then the second count". A key looked up with a disambiguation is written
// "reason\x04key", as the catalogs hold it. scripts/translations.py check fails on such a key
// without a row here; one row a line.
struct Row {
    const char* key;
    const char* en;
    const char* zhHant;
};

// A label gives the value's place in the key, not in the translation. "BA" in the album row means
// the English names the photo, the second text, before the album; "21" means the second count
// stands first. A \x escape takes in every hex digit after it, so a key that began with 0-9 or a-f
// would need the literal split after \x04.
const Row kRows[] = {
        {"%@ → %@", "AB", "AB"},
        {"%@。原件“%@”保持原样，没有被移动或删除", "AB", "AB"},
        {"%@（%@）", "AB", "AB"},
        {"%@，%@", "AB", "AB"},
        {"%@：%@", "AB", "AB"},
        {"%@；“%@”也没能放回原处（%@），仍在废纸篓中", "ABC", "ABC"},
        {"%lld / %lld", "12", "12"},
        {"“%@”已改名或移动到 %@，快速访问已更新", "AB", "AB"},
        {"“%@”放不回原处（%@）", "AB", "AB"},
        {"“%@”无法移到废纸篓（%@）", "AB", "AB"},
        {"“%@”无法读取，已改用默认设置；原文件已改名保留为“%@”。", "AB", "AB"},
        {"“%@”无法读取，已改用默认设置；原文件没能移开（%@）。", "AB", "AB"},
        {"“%@”里已经有名为“%@”的项目", "AB", "AB"},
        {"位置 %lld%, %lld%，大小 %lld%", "123", "123"},
        {"修剪范围：%@ 至 %@，正在调整终点", "AB", "AB"},
        {"修剪范围：%@ 至 %@，正在调整起点", "AB", "AB"},
        {"已复制 %lld 项，%lld 项失败，Ctrl+Z 撤销", "12", "12"},
        {"reason\x04已复制到目标位置，但原件“%@”没有从原来的磁盘删除：%@。原件保持原样", "AB", "AB"},
        {"没有读取 %@ 的权限：不能打开它所在的文件夹 %@。", "AB", "AB"},
        {"已添加 %lld 项到“%@”（%lld 项本来就在），Ctrl+Z 撤销", "1A2", "1A2"},
        {"已移到废纸篓 %lld 项，%lld 项失败", "12", "12"},
        {"已移到废纸篓 %lld 项，%lld 项失败，Ctrl+Z 撤销", "12", "12"},
        {"已移动 %lld 项（%lld 项已从原磁盘删除原件），%lld 项失败，Ctrl+Z 撤销", "123", "123"},
        {"已移动 %lld 项（%lld 项已从原磁盘删除原件），Ctrl+Z 撤销", "12", "12"},
        {"已移动 %lld 项，%lld 项失败，Ctrl+Z 撤销", "12", "12"},
        {"找到 %lld 项（共 %lld 项）", "12", "12"},
        {"找到 %lld 项（共 %lld 项），按下箭头键转到“%@”", "12A", "12A"},
        {"无法打开这个文件夹：%@（%@）", "AB", "AB"},
        {"无法在状态文件夹“%@”中记下这次替换（%@），原图未改动", "AB", "AB"},
        {"正在撤销批处理… %@ / %@", "AB", "AB"},
        {"正在放回原处… %@ / %@", "AB", "AB"},
        {"正在移到废纸篓… %@ / %@", "AB", "AB"},
        {"正在重做批处理… %@ / %@", "AB", "AB"},
        {"目标位置留下了不完整的“%@”（可能是 0 字节的空文件），Lumvex 不会永久删除文件，请在文件管理器里手动删除：%@", "AB", "AB"},
        {"直接删除：文件复制到目标位置、核对大小一致后，从%@删除原件（和文件管理器的移动一致）。\n\n备份到本机废纸篓：先把原件复制一份到这台电脑的废纸篓，再从%@删除。多一份可找回的备份，但大文件要多传一遍、占用本机空间。\n\n两种方式都可以按 Ctrl+Z 撤销。这个选择会记住，可以在“设置 › 文件操作”里修改。", "AB", "AB"},
        {"要从相册“%@”移除“%@”，还是把文件移到废纸篓？", "BA", "AB"},
        {"要放入的：%@\n已有的：%@\n\n替换：已有的项目移到废纸篓（可 Ctrl+Z 撤销）。\n跳过：这一项不处理。\n保留两者：要放入的项目自动改名为“名称 (2)”。", "AB", "AB"},
        {"部分格式已用 Lumvex 打开（%lld / %lld）", "12", "21"},
        {"其中 %lld 张为每通道 16 位，输出格式只能保存每通道 %lld 位，已降低位深：%@", "12A", "12A"},
        {"已撤销“%@”：名称改回“%@”，Ctrl+Shift+Z 重做", "AB", "AB"},
        {"已重做“%@”：已重命名为“%@”，Ctrl+Z 撤销", "AB", "AB"},
        {"正在停止…等待 %lld 张处理完。正在编码的 HEIC/AVIF 图片无法中断，预计还需约 %lld 秒", "12", "12"},
        {"裁剪 %@ × %@，位于 %@, %@", "ABCD", "ABCD"},
        {"已移动，裁剪 %@ × %@，位于 %@, %@", "ABCD", "ABCD"},
        {"已到边缘，裁剪 %@ × %@，位于 %@, %@", "ABCD", "ABCD"},
        {"右边 %@，裁剪 %@ × %@，位于 %@, %@", "ABCDE", "ABCDE"},
        {"下边 %@，裁剪 %@ × %@，位于 %@, %@", "ABCDE", "ABCDE"},
        {"%@已放置，位于 %@, %@", "ABC", "ABC"},
};

// Distinct values that no sentence holds by itself: counts 4001, 4002 …
// (a plural "other" in English), texts ‹A›, ‹B› …
struct Filled {
    QList<qlonglong> integers;
    QStringList texts;
};

// Values are numbered per kind in key order: a key with a count, a text and a count gives 4001 and
// 4002 as the counts and ‹A› as the only text.
Filled valuesFor(const QString& key)
{
    // Matches only the bare placeholders that keys use, not numbered ones; the per cent sign that
    // follows a count in "%lld%" stays plain text.
    static const QRegularExpression placeholder(QStringLiteral("%(lld|@)"));
    Filled filled;
    for (auto it = placeholder.globalMatch(key); it.hasNext();) {
        if (it.next().captured(1) == QLatin1String("lld"))
            filled.integers << 4001 + filled.integers.size();
        else
            filled.texts << QStringLiteral("‹%1›").arg(QChar(char16_t(u'A' + int(filled.texts.size()))));
    }
    return filled;
}

// The values in the order they stand in `shown`, as "1A2".
QString order(const QString& shown, const Filled& filled)
{
    QList<QPair<qsizetype, QString>> found;
    for (qsizetype i = 0; i < filled.integers.size(); ++i) {
        const QString value = QString::number(filled.integers[i]);
        // Searching on from at + 1 finds repeats too, so a sentence that shows the first text
        // twice gives "AAB", and one that drops a value gives a shorter string. Counts are sought
        // as plain digits: "4,001" would not be found.
        for (qsizetype at = shown.indexOf(value); at >= 0; at = shown.indexOf(value, at + 1))
            found.append({at, QString::number(i + 1)});
    }
    for (qsizetype i = 0; i < filled.texts.size(); ++i) {
        for (qsizetype at = shown.indexOf(filled.texts[i]); at >= 0; at = shown.indexOf(filled.texts[i], at + 1))
            found.append({at, QString(QChar(char16_t(u'A' + int(i))))});
    }
    // Pairs sort by position first: with ‹B› at 8 and ‹A› at 29 the result is "BA".
    std::sort(found.begin(), found.end());
    QString out;
    for (const auto& f : std::as_const(found))
        out += f.second;
    return out;
}

class PlaceholderOrder : public ::testing::Test {
protected:
    // The installed catalog outlives the test that chose it. TearDown also runs after a failed
    // ASSERT, so later tests do not inherit the Taiwan catalog.
    void TearDown() override { Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China)); }
};

} // namespace

// A translation that swaps "%1$@" and "%2$@" keeps its placeholders and
// passes every other check; only filling it shows the album's name where the
// photo's belongs.
TEST_F(PlaceholderOrder, EachValueLandsWhereItsSentenceSaysInEveryCatalog)
{
    const struct {
        QLocale locale;
        // A pointer to member picks the column of Row that holds this language's expected order.
        const char* Row::*expected;
    } languages[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), &Row::en},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), &Row::zhHant},
    };
    for (const auto& language : languages) {
        ASSERT_TRUE(Localization::installCatalog(language.locale));
        for (const Row& row : kRows) {
            const QByteArray whole(row.key);
            const qsizetype separator = whole.indexOf('\x04');
            const QByteArray disambiguation = separator < 0 ? QByteArray() : whole.left(separator);
            // Without a separator indexOf() gives -1, and mid(0) is the whole key. For the
            // "reason" row it gives 6, so the key starts at byte 7.
            const QByteArray keyBytes = whole.mid(separator + 1);
            // Points into keyBytes, which has to stay alive and unchanged for as long as the
            // lookups below use it.
            const char* text = keyBytes.constData();
            const QString key = QString::fromUtf8(text);
            const Filled filled = valuesFor(key);
            // The lookup follows the key's shape: by disambiguation, by text alone, or with the
            // first count, which picks the plural form. The disambiguated branch passes no count,
            // which suits its row, whose values are all texts.
            const QString sentence = !disambiguation.isEmpty() ? Localization::text(text, disambiguation.constData())
                                     : filled.integers.isEmpty() ? Localization::text(text)
                                                                 : Localization::text(text, filled.integers.first());
            // The catalog's own sentence reaches the screen, not the key in
            // its place.
            const char* sense = disambiguation.isEmpty() ? nullptr : disambiguation.constData();
            QString raw = QCoreApplication::translate("Lumvex", text, sense,
                                                      filled.integers.isEmpty() ? -1 : int(filled.integers.first()));
            // Qt returns the source text when it finds no translation, as it does when a count is
            // asked of an entry without plural forms. The second lookup, without a count, reaches
            // such an entry.
            if (raw == key)
                raw = QCoreApplication::translate("Lumvex", text, sense);
            EXPECT_EQ(sentence, raw) << language.locale.name().toStdString() << ": refused " << row.key;
            const QString shown = Localization::fill(sentence, filled.integers, filled.texts);
            EXPECT_EQ(order(shown, filled).toStdString(), std::string(row.*language.expected))
                << language.locale.name().toStdString() << ": " << shown.toStdString();
        }
    }
}
