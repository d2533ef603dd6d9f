/*
 * Drives the video compression sheet with key presses, clicks and wheel turns, then reads back its
 * labels, lists, focus and colours. Most tests go through a fixture that builds a sheet over a
 * model whose compressor is a scripted function, so a file's name decides its outcome and no video
 * has to exist. A typical test starts the run with Return or the start button, waits for the model
 * to move from configure through running to finished, and then inspects the widgets. The last test
 * instead starts the whole application, encodes a real clip made with ffmpeg, and quits in the
 * middle of the run.
 */
#include "Models/VideoCompressModel.h"
#include "Platform/AtomicFileWriter.h"
#include "Services/PartialOutputs.h"
#include "TestSupport.h"
#include "App/Theme/TextContrast.h"
#include "Views/BatchProcess/VideoCompressSheet.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/RevealReading.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/InputTestSupport.h"
#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace VideoCompressor;

namespace {

// Gives null when the sheet has no button of that object name. One test relies on this to show
// that a button was not created; the others dereference the result directly, so there the name
// must exist.
QPushButton* button(QWidget* sheet, const char* name)
{
    return sheet->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Holds the calling thread until the token is cancelled, polling every 2 ms. There is no timeout,
// so a test that starts a "slow" file has to cancel the run before waiting for it to finish.
Outcome blockUntilCancelled(const CancellationToken& token)
{
    while (!token.isCancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return CompressError{CompressError::cancelled, {}};
}

// Results by file name: "fail" in the name fails, "slow" waits for a stop,
// the rest succeed with sizes from the name's length.
Outcome scripted(const QString& path, const Settings&, const Progress& progress, const CancellationToken& token)
{
    // The base name drops the folder and the last suffix, so "long fail.mov" is matched as "long
    // fail". The matching is case-sensitive, and "fail" is tested first, so a name holding both
    // "fail" and "slow" fails at once.
    const QString name = QFileInfo(path).completeBaseName();
    if (name.contains(QLatin1String("fail")))
        return CompressError{CompressError::cannotRead,
                             QStringLiteral("系统打不开这个视频（编码不支持，或扩展名和实际格式不符、文件已损坏）")
                                 .repeated(name.contains(QLatin1String("long")) ? 4 : 1)};
    if (name.contains(QLatin1String("slow"))) {
        // The report is queued to the thread of the progress context and runs from its event loop,
        // not here. The lambda copies the progress object because it may run after this statement
        // has moved on to blocking. The value 0.37 is what shows as 37% in the sheet.
        QMetaObject::invokeMethod(progress.context, [progress] { progress.report(0.37); }, Qt::QueuedConnection);
        return blockUntilCancelled(token);
    }
    // The sizes are constants: 48,200,000 bytes before, and 12,100,000 after, a saving of
    // 36,100,000. With "large" in the name the output is 52,000,000, which is 3,800,000 more than
    // the source. No file is written; the result just carries the path the output would have
    // beside its source.
    const bool larger = name.contains(QLatin1String("large"));
    return Result{QFileInfo(path).absolutePath() + QLatin1Char('/') + outputName(path, 0), 48200000,
                  larger ? 52000000 : 12100000, name.contains(QLatin1String("mute")) ? 2 : 0};
}

class VideoCompressSheetTest : public ::testing::Test {
protected:
    // Must stay declared before the settings, whose initialiser asks it for a path. Destruction
    // runs in reverse, so the settings are flushed while the folder still exists.
    QTemporaryDir dir;
    // An INI file in the temporary folder keeps the tests away from the user's own settings.
    // Sheets made within one test share it.
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    // The paths from the latest reveal request; each request overwrites the one before.
    QStringList revealed;
    // Read when the reveal callback runs, not when the sheet is made, so a test may set it at any
    // time before clicking reveal.
    bool revealFails = false;

    // The names are placed under a made-up folder that need not exist. The caller owns the
    // returned sheet, and must destroy it before the fixture goes, because the reveal callback
    // captures the fixture.
    VideoCompressSheet* makeSheet(const QStringList& names, VideoCompressModel::Compress compress = scripted)
    {
        QStringList paths;
        for (const QString& n : names)
            paths << QStringLiteral("/home/user/Videos/") + n;
        auto* model = new VideoCompressModel(paths, defaults, nullptr, std::move(compress));
        auto* sheet = new VideoCompressSheet(model, [this](const QStringList& p, const std::function<void()>& nothing) {
            revealed = p;
            if (revealFails)
                nothing();
        });
        // Several tests close the sheet and still query it, and a unique_ptr deletes it at the
        // end. If closing deleted it too, those reads would touch freed memory and the sheet would
        // be deleted twice.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }

    // Matches a substring of any label not hidden within the sheet. A short text can therefore
    // match inside a longer one: "压缩视频" is also found in "批量压缩视频".
    static bool visibleText(QWidget* sheet, const QString& text)
    {
        for (QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisibleTo(sheet) && label->text().contains(text))
                return true;
        }
        return false;
    }

    // A timeout here ends just this helper, since a fatal assertion returns from the function that
    // holds it. The events processed afterwards let queued updates reach the widgets before the
    // caller looks for them.
    static void waitFinished(VideoCompressSheet* sheet)
    {
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return sheet->model().phase() == VideoCompressModel::Phase::finished; }));
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(VideoCompressSheetTest, OnlyUnsupportedFilesCannotStart)
{
    std::unique_ptr<VideoCompressSheet> sheet(makeSheet({QStringLiteral("a.mkv"), QStringLiteral("b.avi")}));
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("共 2 个视频")));
    // The formats in brackets are fixed wording, not a list of what was found: the rendering test
    // expects the same words with a single mkv file.
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("2 个格式不支持（如 mkv、avi），会跳过")));
    EXPECT_FALSE(button(sheet.get(), "startButton")->isEnabled());
    // The key goes to the sheet itself, so this checks that the keyboard cannot get past the
    // disabled button.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(sheet->model().phase(), VideoCompressModel::Phase::configure);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->width(), 560);

    std::unique_ptr<VideoCompressSheet> clean(makeSheet({QStringLiteral("a.mp4")}));
    EXPECT_FALSE(visibleText(clean.get(), QStringLiteral("会跳过")));
    EXPECT_TRUE(button(clean.get(), "startButton")->isEnabled());
}

// Return and keypad Enter on any of the sheet's pop-ups press Start, its
// default, as in a desktop dialog; with nothing it can compress they do
// nothing and the sheet stays.
TEST_F(VideoCompressSheetTest, ReturnOnAnyPopUpStartsUnlessNothingCanStart)
{
    InputTestSupport::InputRules rules;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier}};
    // Counts the combinations really exercised: 2 start states × 2 keys × 3 pop-ups = 12. The
    // final check catches a loop that ended early.
    int tried = 0;
    for (const bool startable : {true, false}) {
        for (const auto& [key, modifiers] : keys) {
            // Has no end condition because the number of pop-ups is known only once a sheet
            // exists; the break after the last one ends it. Each round needs a fresh sheet, as a
            // started one has left the configure phase.
            for (int box = 0;; ++box) {
                std::unique_ptr<VideoCompressSheet> sheet(
                    makeSheet({startable ? QStringLiteral("a.mp4") : QStringLiteral("a.mkv")}));
                // Qt reports a focus widget only within the active window, so without this the
                // focus check below would fail.
                QApplication::setActiveWindow(sheet.get());
                const QList<QComboBox*> boxes = sheet->findChildren<QComboBox*>();
                ASSERT_EQ(boxes.size(), 3);
                QComboBox* combo = boxes[box];
                const std::string label = combo->currentText().toStdString() + (startable ? "" : ", nothing to start");
                combo->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                ASSERT_EQ(QApplication::focusWidget(), combo) << label;
                // Sent to the pop-up rather than the sheet, so the pop-up gets the first chance to
                // take the key, as it would under a user's hands.
                QTest::keyClick(combo, key, modifiers);
                if (startable) {
                    // Compared with configure and not with running, because the scripted file
                    // succeeds at once and the run may already be over.
                    EXPECT_NE(sheet->model().phase(), VideoCompressModel::Phase::configure) << label;
                    waitFinished(sheet.get());
                } else {
                    QApplication::processEvents();
                    EXPECT_EQ(sheet->model().phase(), VideoCompressModel::Phase::configure) << label;
                    EXPECT_TRUE(sheet->isVisible()) << label;
                    EXPECT_EQ(QApplication::focusWidget(), combo) << label;
                }
                ++tried;
                if (box + 1 == boxes.size())
                    break;
            }
        }
    }
    EXPECT_EQ(tried, 2 * 2 * 3);
}

// One video's window is not titled as a batch.
TEST_F(VideoCompressSheetTest, TheTitleCountsTheVideos)
{
    const struct {
        QStringList names;
        const char* title;
        const char* count;
    } cases[] = {
        {{QStringLiteral("a.mp4")}, "压缩视频", "共 1 个视频"},
        {{QStringLiteral("a.mp4"), QStringLiteral("b.mov")}, "批量压缩视频", "共 2 个视频"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<VideoCompressSheet> sheet(makeSheet(c.names));
        EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(visibleText(sheet.get(), QString::fromUtf8(c.title)));
        EXPECT_TRUE(visibleText(sheet.get(), QString::fromUtf8(c.count)));
        // The title check above works on substrings, so the batch wording has to be ruled out
        // separately for a single video.
        if (c.names.size() == 1) {
            EXPECT_FALSE(visibleText(sheet.get(), QStringLiteral("批量")));
        }
    }
}

TEST_F(VideoCompressSheetTest, EscapeWhileRunningStopsTheRunButKeepsTheSheet)
{
    // The slow file comes first so that "next.mp4" is still waiting when the run is stopped. The
    // mkv is skipped and not counted in the total, hence "0 / 2".
    std::unique_ptr<VideoCompressSheet> sheet(
        makeSheet({QStringLiteral("slow.mp4"), QStringLiteral("next.mp4"), QStringLiteral("x.mkv")}));
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    ASSERT_EQ(sheet->model().phase(), VideoCompressModel::Phase::running);
    // Being in the running phase is not enough: the 37% arrives through a queued event, so the
    // test waits until the model has received it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet->model().current() && sheet->model().current()->progress > 0; }));
    QApplication::processEvents();
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("slow.mp4  37%")));
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("0 / 2")));

    // Closing is refused while the run goes on.
    EXPECT_FALSE(sheet->close());
    EXPECT_TRUE(sheet->isVisible());
    // A refused close must not turn into a stop request either; only Escape does that below.
    EXPECT_FALSE(sheet->model().isCancelRequested());

    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_TRUE(sheet->model().isCancelRequested());
    EXPECT_TRUE(sheet->isVisible());
    // Escape only asks for the stop. The scripted compressor notices it at its next poll, and the
    // run finishes after that.
    waitFinished(sheet.get());
    EXPECT_TRUE(sheet->isVisible());
    // Two are cancelled: the file that was in progress and the one that never started.
    EXPECT_EQ(sheet->model().cancelledCount(), 2);
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("已取消 2 个")));
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("跳过 1 个（格式不支持）")));
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("成功 0 个")));
    // With no successful output there is nothing to total or to show, so these widgets are
    // expected not to exist at all, rather than to be hidden.
    EXPECT_FALSE(sheet->findChild<QLabel*>(QStringLiteral("savingsLabel")));
    EXPECT_FALSE(button(sheet.get(), "revealButton"));
    // Now Return closes it.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(VideoCompressSheetTest, FinishedViewShowsSavingsOfEitherSignAndFailures)
{
    struct Case {
        QStringList names;
        QString savings;
    };
    // The first case pairs one success with one failure, so its total comes from a.mp4 alone. The
    // second yields a bigger output and must switch the wording instead of showing a negative
    // saving.
    const Case cases[] = {
        {{QStringLiteral("a.mp4"), QStringLiteral("fail.mov")}, QStringLiteral("共节省 ")},
        {{QStringLiteral("large.mp4")}, QStringLiteral("压缩后比原文件大 ")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VideoCompressSheet> sheet(makeSheet(c.names));
        button(sheet.get(), "startButton")->click();
        waitFinished(sheet.get());
        const auto* savings = sheet->findChild<QLabel*>(QStringLiteral("savingsLabel"));
        ASSERT_TRUE(savings);
        EXPECT_TRUE(savings->text().startsWith(c.savings)) << savings->text().toStdString();
        // Only the first case has a second file, and that file is the failing one, so the number
        // of names tells whether failures are expected.
        const bool failed = c.names.size() > 1;
        EXPECT_EQ(bool(sheet->findChild<QListView*>(QStringLiteral("failureList"))), failed);
        EXPECT_EQ(visibleText(sheet.get(), QStringLiteral("失败 1 个")), failed);
        button(sheet.get(), "revealButton")->click();
        // Just the successful output is handed over: in the first case the failed file adds no
        // path.
        EXPECT_EQ(revealed, QStringList{QStringLiteral("/home/user/Videos/") + outputName(c.names[0], 0)});
    }
}

// A screen reader hears each file's state while the run goes on, the whole
// message of a failure afterwards; the counts read in their colours; a reveal
// with nothing to show the files says so and offers their paths.
TEST_F(VideoCompressSheetTest, StatesAndFailuresReadWholeAndARevealNeverVanishes)
{
    // The second name holds both "long" and "fail", so it fails with the message repeated four
    // times.
    std::unique_ptr<VideoCompressSheet> sheet(makeSheet({QStringLiteral("a.mp4"), QStringLiteral("long fail.mov")}));
    auto* files = sheet->findChild<QListView*>(QStringLiteral("fileList"));
    ASSERT_TRUE(files);
    EXPECT_EQ(AccessibilityTest::childNames(AccessibilityTest::of(files)),
              (QStringList{QStringLiteral("a.mp4，待压缩"), QStringLiteral("long fail.mov，待压缩")}));
    auto* bar = sheet->findChild<QProgressBar*>(QStringLiteral("compressProgress"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("压缩进度"));

    // Setting this after the sheet was built still works, because the callback looks at it on the
    // click.
    revealFails = true;
    button(sheet.get(), "startButton")->click();
    waitFinished(sheet.get());
    auto* failures = sheet->findChild<QListView*>(QStringLiteral("failureList"));
    ASSERT_TRUE(failures);
    ASSERT_EQ(sheet->model().failed().size(), 1);
    const QString message = sheet->model().failed().front().status.message;
    EXPECT_TRUE(message.contains(QStringLiteral("系统打不开这个视频（编码不支持，或扩展名和实际格式不符、文件已损坏）").repeated(4)));
    EXPECT_EQ(AccessibilityTest::childNames(AccessibilityTest::of(failures)),
              QStringList{QStringLiteral("long fail.mov：") + message});
    // The tooltip carries the message alone, while the accessible name above puts the file name in
    // front of it.
    EXPECT_EQ(failures->model()->index(0, 0).data(Qt::ToolTipRole).toString(), message);
    // Wrapped in full, not cut off: the row is as tall as its lines need.
    EXPECT_GT(failures->visualRect(failures->model()->index(0, 0)).height(), 4 * failures->fontMetrics().height());

    // Uses an exact match and demands a single hit, unlike the substring helper, so that the
    // colour is surely read from the failure count.
    QList<QLabel*> failedCount;
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("失败 1 个"))
            failedCount << label;
    }
    ASSERT_EQ(failedCount.size(), 1);
    const QColor red = failedCount[0]->palette().color(QPalette::WindowText);
    // Only the hue is compared, within 12 degrees, which leaves the label free to use a darker or
    // lighter red than the theme's. The next check then holds that shade to the small-text
    // contrast.
    EXPECT_NEAR(red.hslHue(), ThemeColor::color(LumvexTheme::Token::systemRed, sheet.get()).hslHue(), 12);
    EXPECT_GE(TextContrast::ratio(red, failedCount[0]->palette().color(QPalette::Window)), TextContrast::kSmallText);

    button(sheet.get(), "revealButton")->click();
    QApplication::processEvents();
    // Looked up only after the click, once the callback has reported that nothing could show the
    // files.
    auto* fallback = sheet->findChild<RevealFallback*>();
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->isVisibleTo(sheet.get()));
    EXPECT_TRUE(visibleText(sheet.get(), QStringLiteral("没有文件管理器响应，无法显示“%1”。").arg(QFileInfo(revealed.first()).fileName())));
    EXPECT_EQ(fallback->paths(), revealed);
}

// The finished sheet's word that nothing showed the outputs names them and
// reads at 4.5 : 1 in every theme, light and dark; Tab reaches it, Escape
// there closes it and gives the keys back (the sheet stays), and the next
// Escape closes the sheet.
TEST_F(VideoCompressSheetTest, ARevealNobodyAnsweredReadsEverywhereAndClosesWithEscape)
{
    // The theme and palette belong to the whole process. The guard puts them back even when a
    // failed assertion leaves the test early, so later tests do not inherit the last look.
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        LumvexTheme::setActiveKind(ThemeKind::classic);
        QApplication::setPalette(before);
    });
    revealFails = true;
    for (const RevealReading::Look& look : RevealReading::kLooks) {
        SCOPED_TRACE(RevealReading::describe(look));
        RevealReading::apply(look);
        // Two outputs are needed to get the wording that names the first file and counts the
        // others, here "另外 1 项".
        std::unique_ptr<VideoCompressSheet> sheet(makeSheet({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}));
        button(sheet.get(), "startButton")->click();
        waitFinished(sheet.get());
        QPushButton* reveal = button(sheet.get(), "revealButton");
        ASSERT_TRUE(reveal);
        reveal->click();
        QApplication::processEvents();
        auto* fallback = sheet->findChild<RevealFallback*>();
        ASSERT_TRUE(fallback && fallback->isVisibleTo(sheet.get()));
        ASSERT_EQ(revealed.size(), 2);
        EXPECT_EQ(RevealReading::message(fallback)->text(),
                  QStringLiteral("没有文件管理器响应，无法显示“%1”和另外 1 项。").arg(QFileInfo(revealed.first()).fileName()));
        EXPECT_GE(RevealReading::contrast(sheet.get(), fallback), TextContrast::kSmallText);
        // The contrast is measured for each look, but the keyboard steps below run only for the
        // light classic one.
        if (look.dark || look.kind != ThemeKind::classic)
            continue;
        QApplication::setActiveWindow(sheet.get());
        // The returned widget is the one that should get the focus back when the message closes;
        // it is compared with the focus widget after the first Escape.
        QWidget* from = RevealReading::tabInto(reveal, fallback);
        ASSERT_TRUE(from) << "Tab reaches it";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(fallback->isVisibleTo(sheet.get()));
        EXPECT_TRUE(sheet->isVisible()) << "the sheet stays";
        EXPECT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(sheet->isVisible());
    }
}

// Luminance of the sheet's ground, read beside its left edge halfway down.
int groundLightness(QWidget* sheet)
{
    // Position and height are in pixels of the grabbed image. The lightness is the HSL one, from 0
    // for black to 255 for white, and the limits of 110 and 170 in the rendering test are on that
    // scale.
    const QImage picture = sheet->grab().toImage();
    return picture.pixelColor(4, picture.height() / 2).lightness();
}

// Sheets in each phase, light and dark: each keeps its width with a long
// name, shows its phase's own lines and takes its ground from the palette.
// Written as PNG files too when LUMVEX_RENDER_DIR names a folder.
TEST_F(VideoCompressSheetTest, RendersEveryPhaseInLightAndDark)
{
    const QString out = qEnvironmentVariable("LUMVEX_RENDER_DIR");
    const auto save = [&out](QWidget* sheet, const QString& name) {
        if (!out.isEmpty())
            sheet->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    // 40 + 7 + 30 = 77 wide characters before the suffix, far more than a sheet 560 wide can show
    // on one line.
    const QString longName = QString(40, QChar(0x957f)) + QStringLiteral("的旅行记录视频") + QString(30, QChar(0x4e2d)) + QStringLiteral(".mp4");
    // One file for each outcome: plain, long-named, "mute", failing, unsupported and slow. Six in
    // total, of which the mkv is skipped, leaving five to compress.
    const QStringList names{QStringLiteral("IMG_2041.MOV"), longName, QStringLiteral("mute clip.mp4"),
                            QStringLiteral("fail 坏掉的.mp4"), QStringLiteral("holiday.mkv"), QStringLiteral("slow.mp4")};
    for (const ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay})
    for (const bool dark : {false, true}) {
        LumvexTheme::setActiveKind(kind);
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString tone = rawValue(kind) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        const std::string label = tone.toStdString();
        const auto expectGround = [&](QWidget* sheet) {
            // The two limits leave a gap, so a mid-grey ground between 110 and 170 fails in light
            // and dark alike.
            const int ground = groundLightness(sheet);
            if (dark)
                EXPECT_LT(ground, 110) << label;
            else
                EXPECT_GT(ground, 170) << label;
        };
        std::unique_ptr<VideoCompressSheet> configure(makeSheet(names));
        EXPECT_EQ(configure->width(), 560) << label << ": the long name widened the sheet";
        EXPECT_TRUE(visibleText(configure.get(), QStringLiteral("共 6 个视频"))) << label;
        EXPECT_TRUE(visibleText(configure.get(), QStringLiteral("1 个格式不支持（如 mkv、avi），会跳过"))) << label;
        expectGround(configure.get());
        save(configure.get(), QStringLiteral("compress-configure-") + tone);

        // Running: the fast ones done, the slow one at 37 %.
        QStringList running = names;
        // Moves the slow file from last place to index 3, behind the three that succeed and ahead
        // of the failing one. The run therefore halts with exactly three done out of five, which
        // gives a steady "3 / 5" to check.
        running.move(running.indexOf(QStringLiteral("slow.mp4")), 3);
        std::unique_ptr<VideoCompressSheet> run(makeSheet(running));
        button(run.get(), "startButton")->click();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return run->model().current() && run->model().current()->progress > 0; }));
        QApplication::processEvents();
        EXPECT_EQ(run->width(), 560) << label;
        EXPECT_TRUE(visibleText(run.get(), QStringLiteral("3 / 5"))) << label;
        expectGround(run.get());
        save(run.get(), QStringLiteral("compress-running-") + tone);
        // The slow file returns only when cancelled, so waiting without this would time out.
        run->model().cancel();
        waitFinished(run.get());

        QStringList finishedNames = names;
        // Without the slow file the run ends by itself. Of the five left, three succeed, one fails
        // and the mkv is skipped.
        finishedNames.removeAll(QStringLiteral("slow.mp4"));
        std::unique_ptr<VideoCompressSheet> finished(makeSheet(finishedNames));
        button(finished.get(), "startButton")->click();
        waitFinished(finished.get());
        EXPECT_EQ(finished->width(), 560) << label;
        for (const char* line : {"成功 3 个", "失败 1 个", "跳过 1 个（格式不支持）"})
            EXPECT_TRUE(visibleText(finished.get(), QString::fromUtf8(line))) << label << " " << line;
        expectGround(finished.get());
        save(finished.get(), QStringLiteral("compress-finished-") + tone);
    }
    LumvexTheme::setActiveKind(ThemeKind::classic);
    QApplication::setPalette(Appearance::lightPalette());
}

// The wheel over a pop-up the user has not clicked changes no setting;
// a clicked one takes it.
TEST_F(VideoCompressSheetTest, TheWheelChangesOnlyAFocusedPopUp)
{
    using namespace InputTestSupport;
    InputRules rules;
    std::unique_ptr<VideoCompressSheet> sheet(makeSheet({QStringLiteral("a.mp4")}));
    QApplication::setActiveWindow(sheet.get());
    QApplication::processEvents();
    // Taken as a copy, so it keeps the starting values while the model's settings may change.
    const VideoCompressor::Settings before = sheet->model().settings();
    // The sheet hands its first pop-up the focus as it opens: not the user's choice.
    auto* first = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_TRUE(first);
    wheelOver(first, -1);
    wheelOver(first, -1);
    EXPECT_TRUE(sheet->model().settings() == before);
    // The returned count must equal the number of pop-ups in the sheet, so the check cannot pass
    // by finding no controls.
    EXPECT_EQ(expectTheWheelPassesUnfocusedControls(sheet.get(), nullptr, sheet.get()), 3);
    EXPECT_TRUE(sheet->model().settings() == before);
    // An absent key shows that the ignored wheel turns did not reach the stored defaults either.
    EXPECT_FALSE(defaults.contains(QStringLiteral("videoCompressCodec")));
    // Comes last because it really changes the settings; the comparisons above need them
    // untouched.
    expectTheWheelChangesFocusedControls(sheet.get());
    EXPECT_FALSE(sheet->model().settings() == before);
}

// The application's quit during a run: the sheet's run is stopped, the
// sheet closes, and no temporary or output is left.
class CompressQuitTest : public ShellFixture {};

TEST_F(CompressQuitTest, QuitDuringARunLeavesNoFile)
{
    // The clip is made with the ffmpeg program, so a machine without it skips the test instead of
    // failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg not installed";
    const QString folder = makeFolder(QStringLiteral("videos"));
    const QString clip = folder + QStringLiteral("/long.mp4");
    QProcess ffmpeg;
    // A test pattern of 20 seconds at 25 frames a second, 500 frames in all, gives the encoder
    // enough work for the quit to arrive while it is busy.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=20"),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                  QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    // Kept to prove at the end that the source itself was not altered.
    const QByteArray bytes = TestSupport::readFile(clip);

    LumvexApp::Options o = options();
    o.panes = allPanes();
    // Replaces a single pane of the fixture's set with the application's classic one, so that a
    // real compression sheet opens.
    o.panes.videoCompressSheet = LumvexApp::classicPanes().videoCompressSheet;
    start(std::move(o));
    app->state()->navigateTo(folder);
    app->state()->openVideoCompressSheet({clip});
    // Found through the active modal window rather than created here, so the test does not own it
    // and does not touch it after quitting.
    VideoCompressSheet* sheet = nullptr;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        sheet = qobject_cast<VideoCompressSheet*>(QApplication::activeModalWidget());
        return sheet != nullptr;
    }));
    button(sheet, "startButton")->click();
    // Counts the files in the folder, hidden ones included, whose names the atomic writer
    // recognises as its own temporaries.
    const auto temporaries = [&] {
        int n = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            n += AtomicFileWriter::isOwnTemporaryName(name) ? 1 : 0;
        return n;
    };
    // One temporary shows that output has begun to be written. Quitting sooner would leave nothing
    // to clean up and prove nothing.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return temporaries() == 1; }));

    // The spy is connected before quitting, so the signal is caught even if it is emitted during
    // the call.
    QSignalSpy finished(app.get(), &LumvexApp::quitFinished);
    app->quit();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !finished.isEmpty(); }, std::chrono::seconds(5)));
    // Lists hidden entries and folders too, so a leftover temporary, a partial output or a
    // finished one would each break the comparison.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("long.mp4")});
    EXPECT_EQ(TestSupport::readFile(clip), bytes);
    // The shared record of partial outputs must be empty as well, not just the folder.
    EXPECT_TRUE(PartialOutputs::shared().paths().isEmpty());
}
