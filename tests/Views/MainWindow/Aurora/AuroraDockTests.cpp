#include "Views/MainWindow/Aurora/AuroraTestSupport.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <QTest>

using namespace TestSupport;

namespace {

void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// While it lives, Qt's animations in this thread go by a clock the test
// moves, not by the wall's. An endless animation keeps the clock running
// throughout: stopped and started again, Qt would add the wall's time
// between.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock()
    {
        install();
        m_keepRunning.setDuration(1000);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.setStartValue(0.0);
        m_keepRunning.setEndValue(1.0);
        m_keepRunning.start();
    }
    ~SteppedAnimationClock() override
    {
        m_keepRunning.stop();
        uninstall();
    }
    // Counted from the start: Qt adds it to where its own clock stood then.
    qint64 elapsed() const override { return m_now - m_startedAt; }
    void advanceBy(qint64 milliseconds)
    {
        // Animations just started join the clock through a few queued calls.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        m_now += milliseconds;
        advance();
    }

protected:
    void start() override
    {
        m_startedAt = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
    QVariantAnimation m_keepRunning;
};

} // namespace

// The dock's buttons act on the selection through the shared commands:
// copy and cut write the pasteboard, rename takes the one selected file
// (not the focus), trash goes through the Trash; the status message floats
// above the dock.
TEST_F(AuroraFixture, DockButtonsActOnTheSelection)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                            QStringLiteral("c.mp4"), QStringLiteral("sub/x.jpg")});
    MainWindow* window = startAurora();
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    open(folder, 3);
    AppState& state = *app->state();
    ActionDock* dock = shell->dock();
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");

    EXPECT_FALSE(dock->isVisible());
    state.setSelection({a});
    state.setFocusedID(b);
    ASSERT_TRUE(waitUntil([&] { return dock->dockProgress() == 1; }));
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->countText(), QStringLiteral("已选 1 项"));
    // Sits 12 above the panel's bottom, centred.
    const QRect panel = shell->contentPanel()->rect();
    EXPECT_EQ(dock->geometry().bottom(), panel.bottom() - 12);
    EXPECT_NEAR(dock->geometry().center().x(), panel.center().x(), 1);
    EXPECT_EQ(dock->height(), 42);

    click(dock->button(QStringLiteral("copy")));
    EXPECT_EQ(pasteboard.files(), QStringList{a});
    EXPECT_FALSE(pasteboard.isCut());
    ASSERT_TRUE(waitUntil([&] { return dock->statusProgress() == 1; }));
    EXPECT_TRUE(dock->statusText().startsWith(QStringLiteral("已拷贝 1 项")));
    // Above the dock, 8 apart.
    EXPECT_EQ(dock->statusRect().bottom() + 1 + 8, dock->geometry().top());
    click(dock->button(QStringLiteral("cut")));
    EXPECT_TRUE(pasteboard.isCut());

    // The selected file is renamed, though another one has the focus.
    prompts.textAnswers = {QStringLiteral("renamed.jpg")};
    click(dock->button(QStringLiteral("rename")));
    ASSERT_TRUE(waitUntil([&] { return entryExists(folder + QStringLiteral("/renamed.jpg")); }));
    EXPECT_FALSE(entryExists(a));
    EXPECT_TRUE(entryExists(b));

    ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && record(state, folder + QStringLiteral("/renamed.jpg")); }));
    state.setSelection({b});
    settle();
    prompts.trashAnswers = {true};
    click(dock->button(QStringLiteral("trash")));
    ASSERT_TRUE(waitUntil([&] { return !entryExists(b); }));

    // "open" opens the focused file in the viewer and the dock goes with the header.
    state.setSelection({folder + QStringLiteral("/renamed.jpg")});
    state.setFocusedID(folder + QStringLiteral("/renamed.jpg"));
    settle();
    click(dock->button(QStringLiteral("open")));
    settle();
    EXPECT_TRUE(state.viewerImage().has_value());
    EXPECT_FALSE(dock->isVisible());
    EXPECT_TRUE(dock->statusRect().isEmpty());
}

// Folders count, rename and trash need exactly one and at least one file,
// and the batch buttons name the whole folder while no file is selected.
TEST_F(AuroraFixture, DockEnablingFollowsFilesAndFolders)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("c.mp4"),
                                                            QStringLiteral("sub/x.jpg"), QStringLiteral("sub2/y.jpg")});
    MainWindow* window = startAurora();
    ActionDock* dock = aurora(window)->dock();
    open(folder, 2);
    AppState& state = *app->state();
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString video = folder + QStringLiteral("/c.mp4");
    const QString sub = folder + QStringLiteral("/sub");
    const QString sub2 = folder + QStringLiteral("/sub2");

    struct Case {
        QSet<QString> files;
        QSet<QString> folders;
        QString count;
        bool rename;
        bool trash;
        QString batchTip;
        QString videoTip;
    };
    const Case cases[] = {
        {{}, {sub, sub2}, QStringLiteral("已选 2 项"), false, false, QStringLiteral("批量处理当前文件夹的全部图片"),
         QStringLiteral("批量压缩当前文件夹的全部视频")},
        {{a}, {sub}, QStringLiteral("已选 2 项"), true, true, QStringLiteral("批量处理选中的图片"),
         QStringLiteral("批量压缩选中的视频")},
        {{a, video}, {}, QStringLiteral("已选 2 项"), false, true, QStringLiteral("批量处理选中的图片"),
         QStringLiteral("批量压缩选中的视频")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count.toStdString());
        state.setSelection(c.files);
        state.setSelectedFolders(c.folders);
        settle();
        ASSERT_TRUE(waitUntil([&] { return dock->dockProgress() == 1; }));
        EXPECT_EQ(dock->countText(), c.count);
        EXPECT_TRUE(dock->button(QStringLiteral("cut"))->isEnabled());
        EXPECT_TRUE(dock->button(QStringLiteral("copy"))->isEnabled());
        EXPECT_EQ(dock->button(QStringLiteral("rename"))->isEnabled(), c.rename);
        EXPECT_EQ(dock->button(QStringLiteral("trash"))->isEnabled(), c.trash);
        EXPECT_EQ(dock->button(QStringLiteral("batch"))->toolTip(), c.batchTip);
        EXPECT_EQ(dock->button(QStringLiteral("videoCompress"))->toolTip(), c.videoTip);
    }
    // Cut with only folders selected passes the folders.
    state.setSelection({});
    state.setSelectedFolders({sub});
    settle();
    QTest::mouseClick(dock->button(QStringLiteral("cut")), Qt::LeftButton);
    EXPECT_EQ(pasteboard.files(), QStringList{sub});
}

// A transition restarted midway goes on from where it is: deselecting while
// the dock slides in turns it back without a jump, and selecting again
// brings it fully in, its fade effect off.
TEST_F(AuroraFixture, DockTransitionsTurnBackFromWhereTheyAre)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg")});
    MainWindow* window = startAurora();
    ActionDock* dock = aurora(window)->dock();
    open(folder, 1);
    AppState& state = *app->state();
    const QString a = folder + QStringLiteral("/a.jpg");

    const int full = ActionDock::transitionDuration();
    SteppedAnimationClock clock;
    state.setSelection({a});
    clock.advanceBy(full / 3);
    const qreal midway = dock->dockProgress();
    ASSERT_GT(midway, 0);
    ASSERT_LT(midway, 1);
    state.setSelection({});
    clock.advanceBy(0);
    // From where it was, down again in the share of the transition's time
    // the way back needs; never a jump to either end.
    EXPECT_DOUBLE_EQ(dock->dockProgress(), midway);
    const int back = int(std::lround(full * midway));
    clock.advanceBy(back / 3);
    EXPECT_GT(dock->dockProgress(), 0);
    EXPECT_LT(dock->dockProgress(), midway);
    EXPECT_FALSE(dock->dockWanted());
    clock.advanceBy(back - back / 3 - 1);
    EXPECT_GT(dock->dockProgress(), 0) << "down before its time";
    clock.advanceBy(1);
    EXPECT_EQ(dock->dockProgress(), 0);
    state.setSelection({a});
    clock.advanceBy(full);
    EXPECT_EQ(dock->dockProgress(), 1);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(dock->graphicsEffect()->isEnabled());
    EXPECT_EQ(dock->geometry().bottom(), aurora(window)->contentPanel()->height() - 1 - 12);

    // Status: shown alone 12 above the bottom, then faded out fully.
    state.setSelection({});
    clock.advanceBy(full);
    EXPECT_EQ(dock->dockProgress(), 0);
    EXPECT_FALSE(dock->isVisible());
    state.showStatus(QStringLiteral("完成"));
    clock.advanceBy(full);
    EXPECT_EQ(dock->statusProgress(), 1);
    EXPECT_EQ(dock->statusRect().bottom(), aurora(window)->contentPanel()->height() - 1 - 12);
}

// A long status message wraps inside the panel less 48 and never leaves it.
TEST_F(AuroraFixture, LongStatusWrapsInsideThePanel)
{
    MainWindow* window = startAurora(QSize(1040, 640));
    AuroraShell* shell = aurora(window);
    AppState& state = *app->state();
    QString message;
    for (int i = 0; i < 30; ++i)
        message += QStringLiteral("已拷贝很长很长的文件名称第%1段，").arg(i);
    state.showStatus(message);
    ActionDock* dock = shell->dock();
    ASSERT_TRUE(waitUntil([&] { return dock->statusProgress() == 1; }, std::chrono::milliseconds(5000)));
    const QRect status = dock->statusRect();
    const QRect panel = shell->contentPanel()->rect();
    EXPECT_LE(status.width(), panel.width() - 48);
    EXPECT_GE(status.left(), 24);
    EXPECT_GT(status.height(), 40); // more than one line
    EXPECT_GE(status.top(), 0);
}

// The dock and its buttons keep their drawn capsule and circles between
// paints: whatever changed since (a wider count, enabling, the pointer over
// a button, dark mode), the live dock draws what a dock made now draws.
TEST_F(AuroraFixture, DockDrawsItsPresentStateAfterChanges)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("p%1.jpg").arg(i);
    names << QStringLiteral("v.mp4") << QStringLiteral("sub/x.jpg");
    const QString folder = makeFolder(QStringLiteral("f"), names);
    MainWindow* window = startAurora();
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    open(folder, 13);
    AppState& state = *app->state();
    ActionDock* dock = shell->dock();
    QSet<QString> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.insert(folder + QStringLiteral("/p%1.jpg").arg(i));

    const auto compareWithFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        settle();
        ASSERT_TRUE(waitUntil([&] { return dock->dockProgress() == 1; }));
        ActionDock fresh(state, CommandBarModel(state, window->commands(), {}), shell->contentPanel());
        for (const QString& id : {QStringLiteral("cut"), QStringLiteral("copy")})
            fresh.button(id)->setAttribute(Qt::WA_UnderMouse, dock->button(id)->testAttribute(Qt::WA_UnderMouse));
        ASSERT_EQ(fresh.size(), dock->size());
        EXPECT_EQ(dock->grab().toImage(), fresh.grab().toImage());
    };
    QImage last;
    const auto changed = [&] {
        const QImage now = dock->grab().toImage();
        const bool differs = now != last;
        last = now;
        return differs;
    };

    state.setSelection({folder + QStringLiteral("/p0.jpg")});
    compareWithFresh("one file");
    changed();
    state.setSelection(twelve);
    compareWithFresh("twelve files, a wider count");
    EXPECT_TRUE(changed());
    state.setSelection({folder + QStringLiteral("/v.mp4")});
    compareWithFresh("a video: other buttons enabled");
    EXPECT_TRUE(changed());
    state.setSelection({});
    state.setSelectedFolders({folder + QStringLiteral("/sub")});
    compareWithFresh("a folder");
    EXPECT_TRUE(changed());
    for (const QString& id : {QStringLiteral("cut"), QStringLiteral("copy")}) {
        dock->button(id)->setAttribute(Qt::WA_UnderMouse, true);
        dock->button(id)->update();
    }
    compareWithFresh("under the pointer");
    EXPECT_TRUE(changed());
    Appearance::install(*settings);
    settings->setAppearanceMode(AppearanceMode::dark);
    compareWithFresh("dark");
    EXPECT_TRUE(changed());
    settings->setAppearanceMode(AppearanceMode::light);
    settle();
    settings->setAppearanceHandler({});
}

// The status capsule and the shadows under it and the dock are kept as
// pictures: after a longer message and dark mode, the live overlay draws
// what an overlay made now draws.
TEST_F(AuroraFixture, StatusOverlayDrawsItsPresentStateAfterChanges)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startAurora();
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    ActionDock* dock = shell->dock();
    QWidget* panel = shell->contentPanel();
    state.setSelection({folder + QStringLiteral("/a.jpg")});

    const auto compareWithFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        settle();
        ASSERT_TRUE(waitUntil([&] { return dock->dockProgress() == 1 && dock->statusProgress() == 1; }));
        const QList<QWidget*> before = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ActionDock fresh(state, CommandBarModel(state, window->commands(), {}), panel);
        QWidget* made = nullptr;
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!before.contains(w) && w != &fresh)
                made = w;
        }
        ASSERT_TRUE(made);
        QWidget* live = nullptr;
        for (QWidget* w : before) {
            if (w != dock && w->geometry() == made->geometry() && w->testAttribute(Qt::WA_TransparentForMouseEvents))
                live = w;
        }
        ASSERT_TRUE(live);
        EXPECT_EQ(live->grab().toImage(), made->grab().toImage());
    };

    state.showStatus(QStringLiteral("已拷贝 1 项"));
    compareWithFresh("a short message");
    state.showStatus(QStringLiteral("已拷贝 1 项，到目标文件夹按 Ctrl+V 粘贴"));
    compareWithFresh("a longer message");
    Appearance::install(*settings);
    settings->setAppearanceMode(AppearanceMode::dark);
    state.showStatus(QStringLiteral("已拷贝 1 项，到目标文件夹按 Ctrl+V 粘贴"));
    compareWithFresh("dark");
    settings->setAppearanceMode(AppearanceMode::light);
    settle();
    settings->setAppearanceHandler({});
}

namespace {

// Black and white stripes 2 px wide: sharp wherever they show unblurred.
class Stripes : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (int x = 0; x < width(); x += 4)
            painter.fillRect(QRect(x, 0, 2, height()), Qt::black);
    }
};

// The largest step between neighbouring pixels along `row` from x0 to x1.
int largestStep(const QImage& image, int row, int x0, int x1)
{
    int most = 0;
    for (int x = x0; x < x1; ++x)
        most = std::max(most, std::abs(qGray(image.pixel(x + 1, row)) - qGray(image.pixel(x, row))));
    return most;
}

} // namespace

// The dock and the status capsule frost what lies under them: stripes that
// are sharp beside them show as an even tint through them, and the frosting
// follows the content as it changes.
TEST_F(AuroraFixture, DockFrostsWhatLiesUnderIt)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg")});
    MainWindow* window = startAurora();
    AuroraShell* shell = aurora(window);
    open(folder, 1);
    AppState& state = *app->state();
    ActionDock* dock = shell->dock();
    state.setSelection({folder + QStringLiteral("/a.jpg")});
    state.showStatus(QStringLiteral("已拷贝 1 项"));
    ASSERT_TRUE(waitUntil([&] { return dock->dockProgress() == 1 && dock->statusProgress() == 1; }));

    // The known pattern across the bottom of the panel, under the dock.
    QWidget* panel = shell->contentPanel();
    auto* stripes = new Stripes(panel);
    stripes->setGeometry(0, dock->statusRect().top() - 40, panel->width(), panel->height() - dock->statusRect().top() + 40);
    stripes->show();
    stripes->stackUnder(dock);
    dock->reposition();
    settle();

    const int renders = dock->underlayRenders();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = image.devicePixelRatio();
    ASSERT_EQ(dpr, 1.0);
    const QRect capsule(dock->mapTo(window, QPoint()), dock->size());
    const QRect status(panel->mapTo(window, dock->statusRect().topLeft()), dock->statusRect().size());
    // Beside the dock the stripes are sharp; through the dock (above its
    // buttons) and through the status capsule (above its text) they are not.
    EXPECT_GT(largestStep(image, capsule.top() + 3, capsule.left() - 60, capsule.left() - 10), 100);
    EXPECT_LT(largestStep(image, capsule.top() + 3, capsule.left() + 30, capsule.right() - 30), 12);
    EXPECT_LT(largestStep(image, status.top() + 2, status.left() + 14, status.right() - 14), 12);
    EXPECT_GT(dock->underlayRenders(), renders);
}
