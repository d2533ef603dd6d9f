/*
 * Checks the single line of status text that StatusText::make builds from a StatusInputs value.
 * Each row of a table starts from a folder or album baseline, or from default inputs, changes a
 * few fields and names the exact text expected. Several rows set fields that compete, so they pin
 * which rule wins as well as the wording.
 */
#include "App/Info/StatusText.h"

#include <gtest/gtest.h>

// The order the rows fix: a viewer filename wins even with no folder open, then the no-folder
// text, then scanning, then the counts with their optional parts.
TEST(StatusText, LeftTextByTheFirstRuleThatApplies)
{
    StatusInputs folder;
    folder.hasFolder = true;
    folder.imageCount = 10;
    folder.displayedCount = 10;

    // Keeps the folder's counts of 10 and 10, so the same missing count can be tried on both
    // sources: 2 missing adds a part here and nothing for a folder.
    StatusInputs album = folder;
    album.hasFolder = false;
    album.hasAlbum = true;

    struct Case {
        const char* name;
        StatusInputs in;
        QString text;
    };
    // Takes the inputs by value, so a row's change never reaches the shared baselines or the rows
    // after it.
    auto with = [](StatusInputs in, auto change) {
        change(in);
        return in;
    };
    const Case cases[] = {
        {"nothing open", with(folder, [](auto& i) { i.hasFolder = false; i.isScanning = true; i.selectionCount = 3; }),
         QStringLiteral("未选择文件夹")},
        {"a folder", folder, QStringLiteral("共 10 项")},
        {"scanning: nothing else", with(folder, [](auto& i) { i.isScanning = true; i.selectionCount = 3; }),
         QStringLiteral("正在扫描…")},
        {"a search leaving 3 of 10", with(folder, [](auto& i) { i.isFiltering = true; i.displayedCount = 3; }),
         QStringLiteral("找到 3 项（共 10 项）")},
        {"one selected: no part", with(folder, [](auto& i) { i.selectionCount = 1; }), QStringLiteral("共 10 项")},
        {"two selected", with(folder, [](auto& i) { i.selectionCount = 2; }), QStringLiteral("共 10 项 · 已选 2 项")},
        {"album problems in a folder are never shown",
         with(folder, [](auto& i) { i.albumMissingCount = 2; i.albumOfflineCount = 1; }), QStringLiteral("共 10 项")},
        {"an album", album, QStringLiteral("共 10 项")},
        {"an album with two missing", with(album, [](auto& i) { i.albumMissingCount = 2; }),
         QStringLiteral("共 10 项 · 2 项找不到原文件")},
        {"every part, missing before offline",
         with(album, [](auto& i) {
             // 3 displayed of 10 gives the search part; the others must follow as selected,
             // missing, offline.
             i.isFiltering = true;
             i.displayedCount = 3;
             i.selectionCount = 2;
             i.albumMissingCount = 2;
             i.albumOfflineCount = 4;
         }),
         QStringLiteral("找到 3 项（共 10 项） · 已选 2 项 · 2 项找不到原文件 · 4 项所在磁盘未连接")},
        {"the viewer on the 3rd of 12 wins over a scan",
         with(folder, [](auto& i) { i.viewerFilename = QStringLiteral("a.jpg"); i.viewerIndex = 2; i.viewerTotal = 12; i.isScanning = true; }),
         QStringLiteral("3 / 12 · a.jpg")},
        {"the viewer on a file that is no page",
         with(folder, [](auto& i) { i.viewerFilename = QStringLiteral("a.jpg"); i.viewerTotal = 12; }),
         QStringLiteral("a.jpg")},
        {"the viewer with no folder", with(StatusInputs{}, [](auto& i) { i.viewerFilename = QStringLiteral("b.png"); i.viewerIndex = 0; i.viewerTotal = 1; }),
         QStringLiteral("1 / 1 · b.png")},
        {"a name with a line break stays on one line",
         with(folder, [](auto& i) { i.viewerFilename = QStringLiteral("a\nb.jpg"); }), QStringLiteral("a\uFFFDb.jpg")},
        {"large counts as plain integers", with(folder, [](auto& i) { i.imageCount = 100000; i.selectionCount = 12345; }),
         QStringLiteral("共 100000 项 · 已选 12345 项")},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(StatusText::make(c.in), c.text) << c.name;
}
