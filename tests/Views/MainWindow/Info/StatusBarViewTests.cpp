/*
 * Checks what the status bar says and how it fits those words into its width, using an AppState
 * over a folder of thirteen files or an album. The tests change the state, let the event loop
 * turn, and then read the bar's full text, its message, the shortened text it shows, or a grabbed
 * picture. Widths are worked out from the bar's own font metrics, so the room left for text scales
 * with the font in use.
 */
#include "App/State/AppStateTestSupport.h"

#include "Views/MainWindow/Info/StatusBarView.h"

#include <QApplication>
#include <QImage>

using namespace TestSupport;

namespace {

// p01.jpg ... p12.jpg and notes.txt.
class StatusBarViewTest : public AppStateFixture {
protected:
    QString folder;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        QStringList files;
        // The padding to two digits matters to the search test: "p1" is found in p10, p11 and p12
        // but not in p01, which gives three matches.
        for (int i = 1; i <= 12; ++i)
            files << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        files << QStringLiteral("notes.txt");
        folder = makeFolder(QStringLiteral("Photos"), files);
    }

    // Turns the event loop before reading, so that updates queued by a state change are in the
    // text.
    static QString textAfterTurn(StatusBarView& bar)
    {
        QApplication::processEvents();
        return bar.statusText();
    }
};

// How many pixels of the bar are near `color`.
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up: 10 + 15 + 14 = 39 counts as near, 40
            // does not. The slack lets in pixels that smoothing has slightly blended.
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST_F(StatusBarViewTest, TextsFollowTheState)
{
    // Declared before the bar, so it is destroyed after the bar that follows it.
    AppState state(dependencies());
    StatusBarView bar(state);
    bar.resize(600, StatusBarView::barHeight);
    EXPECT_EQ(bar.statusText(), QStringLiteral("未选择文件夹"));

    state.navigateTo(folder);
    // The listing may already be over here, so the scanning words are expected only while the
    // state reports a scan.
    if (state.isScanning()) {
        EXPECT_EQ(textAfterTurn(bar), QStringLiteral("正在扫描…"));
    }
    waitForScan(state);
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("共 13 项"));

    state.setSearchText(QStringLiteral("p1"));
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("找到 3 项（共 13 项）"));
    state.setSearchText(QStringLiteral("  "));
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("共 13 项"));

    state.setSelection({folder + QStringLiteral("/p01.jpg")});
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("共 13 项"));
    state.setSelection({folder + QStringLiteral("/p01.jpg"), folder + QStringLiteral("/p02.jpg")});
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("共 13 项 · 已选 2 项"));

    // The viewer's page wins over everything, counted over the viewer's pages.
    state.setViewerImage(displayedRecord(state, QStringLiteral("p03.jpg")));
    // Third of twelve: notes.txt is among the 13 items but is not a viewer page.
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("3 / 12 · p03.jpg"));
    state.setViewerImage(std::nullopt);
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("共 13 项 · 已选 2 项"));
}

TEST_F(StatusBarViewTest, AlbumProblemsFollowTheCounts)
{
    const QString a = folder + QStringLiteral("/p01.jpg");
    const QString gone = folder + QStringLiteral("/gone.jpg");
    writeFile(gone);
    Album album = database->createAlbum(QStringLiteral("Trip"));
    database->insertAlbumItems({AlbumItem{*album.id, a, std::nullopt, 1},
                                AlbumItem{*album.id, gone, std::nullopt, 2},
                                AlbumItem{*album.id, QStringLiteral("/mnt/LumvexNoSuchCard/1.jpg"), std::nullopt, 3}});
    // Removed before the album is opened: its folder is still there, so it counts as a missing
    // original, while the path under /mnt counts as a disk that is not connected.
    QFile::remove(gone);
    AppState state(dependencies());
    StatusBarView bar(state);
    state.openAlbum(album);
    waitForScan(state);
    EXPECT_EQ(textAfterTurn(bar), QStringLiteral("共 1 项 · 1 项找不到原文件 · 1 项所在磁盘未连接"));
}

TEST_F(StatusBarViewTest, MessageKeepsItsPlaceInTheAccentColour)
{
    AppState state(dependencies());
    navigateAndWait(state, folder);
    StatusBarView bar(state);
    state.setSelection({folder + QStringLiteral("/p01.jpg"), folder + QStringLiteral("/p02.jpg")});
    state.showStatus(QStringLiteral("已拷贝 2 项\n到目标文件夹"));
    QApplication::processEvents();
    EXPECT_EQ(bar.message(), QStringLiteral("已拷贝 2 项\uFFFD到目标文件夹")); // one line

    // Room for the message and about half of the left text.
    const QFontMetrics metrics = bar.fontMetrics();
    // With a message 100 wide and a text 120 wide this gives 24 + 8 + 100 + 60 = 192, leaving 60
    // for a text that needs 120, so it must be elided.
    bar.resize(24 + 8 + metrics.horizontalAdvance(bar.message()) + metrics.horizontalAdvance(bar.statusText()) / 2,
               StatusBarView::barHeight);
    const QString shown = bar.shownStatusText();
    EXPECT_NE(shown, bar.statusText());
    EXPECT_TRUE(shown.contains(QChar(0x2026))); // elided in the middle
    EXPECT_TRUE(shown.startsWith(QStringLiteral("共")));

    const QColor accent = bar.palette().color(QPalette::Highlight);
    EXPECT_GT(pixelsNear(bar.grab().toImage(), accent), 10);
}

// The elided text is kept between paints, so it must follow every change
// that moves it: the width, the font, the message beside it and the text.
TEST_F(StatusBarViewTest, ShownTextFollowsWidthFontMessageAndText)
{
    AppState state(dependencies());
    navigateAndWait(state, folder);
    StatusBarView bar(state);
    state.setSelection({folder + QStringLiteral("/p01.jpg"), folder + QStringLiteral("/p02.jpg")});
    state.showStatus(QStringLiteral("已拷贝 2 项"));
    QApplication::processEvents();
    const QFontMetrics metrics = bar.fontMetrics();
    const int narrow = 24 + 8 + metrics.horizontalAdvance(bar.message()) + metrics.horizontalAdvance(bar.statusText()) / 2;
    // Works out the expected text anew from the bar's present font, message and width, so a stale
    // kept text differs from it. The gap of 8 counts only beside a message.
    auto fresh = [&] {
        const int message = bar.message().isEmpty() ? 0 : bar.fontMetrics().horizontalAdvance(bar.message()) + 8;
        return bar.fontMetrics().elidedText(bar.statusText(), Qt::ElideMiddle, std::max(0, bar.width() - 24 - message));
    };

    bar.resize(narrow, StatusBarView::barHeight);
    const QString elided = bar.shownStatusText();
    EXPECT_TRUE(elided.contains(QChar(0x2026)));

    bar.resize(2000, StatusBarView::barHeight);
    EXPECT_EQ(bar.shownStatusText(), bar.statusText()); // wider: whole

    bar.resize(narrow, StatusBarView::barHeight);
    EXPECT_EQ(bar.shownStatusText(), elided);

    // The width stays narrow here, so only the font can change the result.
    QFont larger = bar.font();
    larger.setPixelSize(20);
    bar.setFont(larger);
    EXPECT_EQ(bar.shownStatusText(), fresh());
    EXPECT_NE(bar.shownStatusText(), elided); // fewer letters fit

    bar.setFont(QFont());
    state.showStatus(QString());
    QApplication::processEvents();
    ASSERT_TRUE(bar.message().isEmpty());
    EXPECT_EQ(bar.shownStatusText(), fresh()); // the message's room goes to the text

    const QString before = bar.statusText();
    state.setSelection({});
    QApplication::processEvents();
    // Without a real change of words, the check below could pass on the old kept text.
    ASSERT_NE(bar.statusText(), before);
    EXPECT_EQ(bar.shownStatusText(), fresh());
}
