/*
 * Drives an InfoPanelView through the AppState it is built on and checks what it then shows. A
 * fixture writes one small folder; the tests scan it, set the focus or selection, let events run,
 * and read back the panel's content, value fields, location section and write counter. The photo's
 * place and the pixel size arrive later, so tests that check them wait first. The last test needs
 * neither folder nor state: it calls the title's elision function directly.
 */
#include "Views/MainWindow/Info/InfoPanelTestSupport.h"

#include "Views/MainWindow/Info/InfoPanelView.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTextEdit>

using namespace TestSupport;
using Details = InfoPanelContent::Details;

namespace {

// A folder of a located JPEG, one without a place, a truncated one, a video
// and a file without extension.
class InfoPanelViewTest : public AppStateFixture {
protected:
    QString folder;

    // The files must be on disk before a test navigates, as that is when the folder is scanned; a
    // test that adds files of its own writes them before navigating too.
    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Photos"));
        ASSERT_TRUE(InfoFixtures::writeJpeg(file("located.jpg"), std::make_pair(48.8584, 2.2945)));
        ASSERT_TRUE(InfoFixtures::writeJpeg(file("plain.jpg")));
        // Written with a place, then cut to its first 40 bytes, so the place can no longer be
        // read.
        ASSERT_TRUE(InfoFixtures::writeTruncatedJpeg(file("cut.jpg")));
        writeFile(file("clip.mov"), QByteArray(64, 'v'));
        writeFile(file("README"), QByteArray("hello"));
    }

    QString file(const char* name) const { return folder + QLatin1Char('/') + QString::fromUtf8(name); }

    // Null in two cases: the panel has no content yet, or its content is the placeholder or the
    // count of selected files.
    static const Details* details(const InfoPanelView& panel)
    {
        return panel.shown() ? std::get_if<Details>(&*panel.shown()) : nullptr;
    }

    // The texts in field order, which the tests rely on: the format is first, the path last.
    static QStringList values(const InfoPanelView& panel)
    {
        QStringList out;
        for (QTextEdit* field : panel.valueFields())
            out << field->toPlainText();
        return out;
    }

    // A layout set on a widget is its child object, so findChild reaches the stack; its current
    // widget is the page for the content shown now.
    static QWidget* currentPage(const InfoPanelView& panel)
    {
        return panel.findChild<QStackedLayout*>()->currentWidget();
    }
};

} // namespace

TEST_F(InfoPanelViewTest, FocusAndSelectionChooseWhatIsShown)
{
    AppState state(dependencies());
    navigateAndWait(state, folder);
    InfoPanelView panel(state, nullptr, PhotoLocationLoader::shared());
    panel.resize(200, 700);
    panel.show();
    EXPECT_TRUE(std::holds_alternative<InfoPanelContent::NoFile>(*panel.shown()));
    EXPECT_EQ(currentPage(panel)->findChild<QLabel*>()->text(), QStringLiteral("未选择文件"));

    struct Case {
        const char* focus;
        QStringList selected;
        const char* title;      // empty: no details
        const char* format;
        bool location;
    };
    const Case cases[] = {
        {"located.jpg", {}, "located.jpg", "JPG", true},
        {"clip.mov", {}, "clip.mov", "MOV", false},
        {"README", {}, "README", "文件", false},
        // One file selected and the focus elsewhere: the focused file.
        {"plain.jpg", {QStringLiteral("clip.mov")}, "plain.jpg", "JPG", true},
        // Two selected: the count, whatever the focus.
        {"plain.jpg", {QStringLiteral("clip.mov"), QStringLiteral("README")}, "", "", false},
        // A focus that is not listed: the placeholder.
        {"gone.jpg", {}, "", "", false},
    };
    // One state and one panel go through all the cases in order, so each also checks the change
    // from the one before, such as details giving way to the count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        QSet<QString> selection;
        for (const QString& name : c.selected)
            selection << folder + QLatin1Char('/') + name;
        state.setSelection(selection);
        state.setFocusedID(file(c.focus));
        // Runs after both setters, so the panel is checked against the final pair of selection and
        // focus.
        QApplication::processEvents();
        if (!*c.title) {
            EXPECT_EQ(details(panel), nullptr);
            EXPECT_EQ(panel.locationSection(), nullptr); // dropped with the details
            // Without details there are two outcomes: two selected files give the count, while the
            // unlisted focus with nothing selected gives the placeholder.
            if (c.selected.size() >= 2) {
                ASSERT_TRUE(std::holds_alternative<InfoPanelContent::Multiple>(*panel.shown()));
                EXPECT_EQ(currentPage(panel)->findChildren<QLabel*>().last()->text(), QStringLiteral("已选 2 项"));
            } else {
                EXPECT_TRUE(std::holds_alternative<InfoPanelContent::NoFile>(*panel.shown()));
            }
            continue;
        }
        ASSERT_NE(details(panel), nullptr);
        EXPECT_TRUE(qobject_cast<QScrollArea*>(currentPage(panel)));
        // A Tab stop: a screen reader names it as the panel, not "QScrollArea".
        EXPECT_EQ(currentPage(panel)->accessibleName(), QStringLiteral("信息"));
        EXPECT_EQ(panel.titleLines().join(QString()), QString::fromUtf8(c.title));
        const QStringList shown = values(panel);
        EXPECT_EQ(shown.first(), QString::fromUtf8(c.format));
        EXPECT_EQ(shown.last(), file(c.focus)); // the path comes last, in full
        // The section depends on the file being an image, not on its having a place: plain.jpg has
        // none and still gets the section.
        EXPECT_EQ(panel.locationSection() != nullptr, c.location);
    }
}

TEST_F(InfoPanelViewTest, ImagesShowTheirPlaceOrNone)
{
    AppState state(dependencies());
    navigateAndWait(state, folder);
    InfoPanelView panel(state);
    panel.resize(220, 700);
    panel.show();

    const struct {
        const char* name;
        bool located;
    } cases[] = {{"located.jpg", true}, {"plain.jpg", false}, {"cut.jpg", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.setFocusedID(file(c.name));
        QApplication::processEvents();
        // The section is tested for null first because the panel has one only while an image is
        // shown; leaving Loading means the answer has arrived.
        ASSERT_TRUE(waitUntil([&] {
            return panel.locationSection() &&
                   !std::holds_alternative<PhotoLocationState::Loading>(panel.locationSection()->view());
        }));
        // A copy, so the reference taken from it below does not depend on the section keeping its
        // view unchanged.
        const auto view = panel.locationSection()->view();
        if (c.located) {
            const auto& located = std::get<PhotoLocationState::Located>(view);
            // The fixture stored 48.8584 as 48 degrees, 51 minutes and 30.24 seconds; 48 + 51/60 +
            // 30.24/3600 gives the value back, shown with six decimals.
            EXPECT_EQ(located.latitude, QStringLiteral("48.858400"));
            EXPECT_EQ(located.longitude, QStringLiteral("2.294500"));
            EXPECT_TRUE(panel.locationSection()->mapsButton()->isVisible());
        } else {
            EXPECT_TRUE(std::holds_alternative<PhotoLocationState::NoLocation>(view));
            EXPECT_FALSE(panel.locationSection()->mapsButton()->isVisible());
        }
    }

    // A file deleted after it was focused and then saved anew reads as no place.
    ASSERT_TRUE(QFile::remove(file("located.jpg")));
    PhotoLocationSection section(nullptr);
    // The file is already gone when its path is set, so the load has to end in NoLocation instead
    // of staying in Loading.
    section.setFile(file("located.jpg"), 12345);
    ASSERT_TRUE(waitUntil([&] { return !std::holds_alternative<PhotoLocationState::Loading>(section.view()); }));
    EXPECT_TRUE(std::holds_alternative<PhotoLocationState::NoLocation>(section.view()));
}

TEST_F(InfoPanelViewTest, PixelSizeArrivesWithoutRewritingAnythingElse)
{
    auto deps = dependencies();
    // Starts with no permits, so every size read blocks until the release below. It is declared
    // before the state and so outlives it, which matters because the reader holds it by reference.
    QSemaphore gate;
    deps.pixelSizeReader = [&](const QString&) -> std::optional<QSize> {
        gate.acquire();
        return QSize(40, 30);
    };
    AppState state(deps);
    // Connected before navigating, so the end of the pass cannot be missed.
    QSignalSpy finished(&state, &AppState::dimensionPassFinished);
    navigateAndWait(state, folder);
    InfoPanelView panel(state);
    panel.resize(200, 700);
    panel.show();
    state.setFocusedID(file("plain.jpg"));
    QApplication::processEvents();
    ASSERT_NE(details(panel), nullptr);
    // The row count, write counter and path widget are noted while the size is still held back, to
    // be compared once it arrives.
    const qsizetype rowsBefore = details(panel)->rows.size();
    EXPECT_NE(details(panel)->rows[1].label, QStringLiteral("尺寸")); // not read yet
    const int writes = panel.detailWrites();
    QTextEdit* pathField = panel.valueFields().last();

    // Far more permits than the folder has files, so no read is left waiting.
    gate.release(100);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    QApplication::processEvents();
    // The size comes in as one new row at index 1, right after the format, and costs a single
    // write.
    EXPECT_EQ(details(panel)->rows.size(), rowsBefore + 1);
    EXPECT_EQ(details(panel)->rows[1].label, QStringLiteral("尺寸"));
    EXPECT_EQ(values(panel)[1], QStringLiteral("40 × 30"));
    EXPECT_EQ(panel.detailWrites(), writes + 1);
    // The path stays the same widget, so a selection in it survives.
    EXPECT_EQ(panel.valueFields().last(), pathField);

    // A republish with equal records rewrites nothing.
    Q_EMIT state.imagesChanged();
    Q_EMIT state.selectionChanged();
    QApplication::processEvents();
    EXPECT_EQ(panel.detailWrites(), writes + 1);
}

TEST_F(InfoPanelViewTest, LongNamesWrapAndValuesCanBeCopied)
{
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg"); // 255 bytes, no spaces
    ASSERT_TRUE(InfoFixtures::writeJpeg(folder + QLatin1Char('/') + longName));
    // 43 Chinese characters of three bytes each plus ".jpg" make 133 bytes in UTF-8, so the name
    // is valid on disk yet too wide for two title lines.
    const QString chinese = QString(40, QChar(0x98CE)) + QStringLiteral("景照片.jpg");
    ASSERT_TRUE(InfoFixtures::writeJpeg(folder + QLatin1Char('/') + chinese));
    AppState state(dependencies());
    navigateAndWait(state, folder);
    InfoPanelView panel(state);
    panel.resize(200, 800);
    panel.show();

    for (const QString& name : {longName, chinese}) {
        SCOPED_TRACE(name.toStdString());
        state.setFocusedID(folder + QLatin1Char('/') + name);
        QApplication::processEvents();
        const QStringList title = panel.titleLines();
        ASSERT_EQ(title.size(), 2);
        const QString joined = title.join(QString());
        // U+2026 is the ellipsis that marks the part left out.
        EXPECT_TRUE(joined.contains(QChar(0x2026)));
        // Both ends of the name stay.
        EXPECT_EQ(joined.left(3), name.left(3));
        EXPECT_TRUE(joined.endsWith(QStringLiteral(".jpg")));

        // The path wraps anywhere, in full, over several lines.
        QTextEdit* path = panel.valueFields().last();
        EXPECT_EQ(path->toPlainText(), folder + QLatin1Char('/') + name);
        EXPECT_GE(path->height(), 3 * QFontMetrics(path->font()).lineSpacing());
        EXPECT_LE(path->width(), panel.width());
    }

    // The loop ended on the Chinese name, so this field holds that file's path, and the clipboard
    // is compared with it.
    QTextEdit* path = panel.valueFields().last();
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    path->selectAll();
    path->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), folder + QLatin1Char('/') + chinese);
}

TEST(InfoPanelViewTitle, MiddleElisionKeepsBothEndsWithinTheLines)
{
    QFont font;
    // A fixed pixel size keeps the measured widths independent of the default font size and the
    // screen's resolution.
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    // The emoji case repeats a single placeholder unit 40 times and then swaps each for the full
    // surrogate pair, because QString's fill constructor takes only one UTF-16 unit.
    const struct {
        QString text;
        int width;
        qsizetype lines;
        bool elided;
    } cases[] = {
        {QStringLiteral("short.jpg"), 180, 1, false},
        {QString(30, QLatin1Char('a')), 180, 2, false},       // wraps without a space, fits two lines
        {QString(255, QLatin1Char('a')), 180, 2, true},
        {QStringLiteral("a b ") + QString(300, QChar(0x98CE)), 180, 2, true},
        {QString(40, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("\U0001F600")), 60, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        const QStringList lines = InfoPanelView::elidedLines(c.text, font, c.width);
        EXPECT_EQ(lines.size(), c.lines);
        const QString joined = lines.join(QString());
        EXPECT_EQ(joined.contains(QChar(0x2026)), c.elided);
        if (!c.elided) {
            // Joining without a separator must give the text back exactly, so wrapping may not
            // drop or add a character.
            EXPECT_EQ(joined, c.text);
        }
        for (const QString& line : lines) {
            // Trimmed before measuring, since a space left at a line break may reach past the
            // width.
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), c.width);
            // U+D83D is the first half of the emoji's pair; a line ending in it would have been
            // broken inside a character.
            EXPECT_FALSE(line.endsWith(QChar(0xD83D))); // no half of a pair
        }
        EXPECT_TRUE(joined.toUtf8().isValidUtf8());
    }
}
