#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/MainWindow/Aurora/AuroraShell.h"
#include "Views/MainWindow/Aurora/AuroraViewerStatus.h"
#include "Views/MainWindow/Clay/ClayShell.h"
#include "Views/MainWindow/Clay/ClayStatusPill.h"
#include "Views/MainWindow/Pop/PopShell.h"
#include "Views/MainWindow/Pop/PopViewerStatus.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/ShareButton.h"
#include "Views/Viewer/ShareServices.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QAction>
#include <QImage>
#include <QMenu>

using namespace AccessibilityTest;

namespace {

// A desktop where nothing takes the file offered to another application.
class NothingTakesIt : public ShareServices {
public:
    QStringList offered;
    bool canOpenWith() const override { return true; }
    void openWith(const QString& path, const QString&, Done done) override
    {
        offered << path;
        done(false);
    }
    bool canMail() const override { return false; }
    void mail(const QString&, Done done) override { done(false); }
};

// Where a look draws the status over the viewer (global coordinates);
// empty for a look whose status line has a row of its own.
QRect floatingCapsule(MainWindow* window)
{
    ThemeShell* shell = window->content()->shell();
    QWidget* widget = nullptr;
    QRect capsule;
    if (auto* aurora = qobject_cast<AuroraShell*>(shell)) {
        widget = aurora->viewerStatus();
        capsule = aurora->viewerStatus()->capsule();
    } else if (auto* pop = qobject_cast<PopShell*>(shell)) {
        widget = pop->viewerStatus();
        capsule = pop->viewerStatus()->capsule();
    } else if (auto* clay = qobject_cast<ClayShell*>(shell)) {
        widget = clay->statusPill();
        capsule = clay->statusPill()->capsule();
    }
    if (!widget || !widget->isVisible())
        return {};
    return QRect(widget->mapToGlobal(capsule.topLeft()), capsule.size());
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint()), w->size());
}

class ViewerStatusFixture : public ThemeShellFixture {
protected:
    NothingTakesIt share;

    // The real panes, the viewer's share menu offering what `share` does.
    LumvexApp::Options withShare()
    {
        LumvexApp::Options o = themeOptions();
        o.panes.viewer = [this](const PaneContext& c) -> QWidget* {
            ImageViewerView::Services services;
            services.settings = c.settings;
            services.panes = c.panes;
            services.images = c.viewerImages;
            services.share = &share;
            return new ImageViewerView(c.state, services);
        };
        return o;
    }

    QString pictureFolder()
    {
        const QString folder = makeFolder(QStringLiteral("Trip"));
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/clip.png")));
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/other.png")));
        return folder;
    }
};

} // namespace

// In every look a failure reported from the viewer shows while the viewer
// covers the window, on a visible status bar a reader is told of; where the
// look floats it over the viewer, it lies inside the viewer and clear of its
// toolbar.
TEST_F(ViewerStatusFixture, AFailureFromTheViewerShowsInEveryLook)
{
    const QString folder = pictureFolder();
    const QString expected = QStringLiteral("无法打开：clip.png");
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startIn(kind, QSize(1200, 800), withShare());
        AppState& state = *app->state();
        open(folder, 2);
        const std::optional<ImageRecord> clip = recordNamed(state, QStringLiteral("clip.png"));
        ASSERT_TRUE(clip);
        state.openViewer(*clip);
        settle();
        auto* viewer = qobject_cast<ImageViewerView*>(window->content()->panes().viewer.data());
        ASSERT_TRUE(viewer && viewer->isVisible());
        // The picture in place, so no later layout of the viewer's bars undoes the lift below.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !viewer->canvasState().isLoading(); }));
        settle();

        // Share → Open with another application, which nothing takes.
        EventLog log;
        std::unique_ptr<QMenu> menu(viewer->toolbar()->shareButton()->makeMenu());
        QAction* openWith = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("用其他应用打开…"))
                openWith = action;
        }
        ASSERT_TRUE(openWith);
        openWith->trigger();
        ASSERT_EQ(state.statusMessage(), expected);
        settle();

        // On a status bar that shows, named by the message.
        QAccessibleInterface* bar = find(of(window), [&](QAccessibleInterface* i) {
            auto* w = qobject_cast<QWidget*>(i->object());
            return i->role() == QAccessible::StatusBar && w && w->isVisible() && name(i).contains(expected);
        });
        ASSERT_TRUE(bar) << "no visible status bar reads the message";
        if (kind != ThemeKind::clay) {
            // Told as it came (Clay's pill tells it through its accessible name).
            bool told = false;
            for (const QString& target : log.targets(QAccessible::NameChanged))
                told = told || target.contains(expected);
            EXPECT_TRUE(told);
        }

        const QRect capsule = floatingCapsule(window);
        if (kind == ThemeKind::classic) {
            EXPECT_TRUE(capsule.isEmpty());
        } else {
            ASSERT_FALSE(capsule.isEmpty());
            EXPECT_TRUE(globalRect(viewer).contains(capsule));
            if (kind != ThemeKind::clay) {
                EXPECT_EQ(bar->rect(), capsule); // a reader's outline is the capsule, not its shadow
            }
            EXPECT_FALSE(capsule.intersects(globalRect(viewer->toolbar())));
            EXPECT_LE(capsule.bottom(), globalRect(viewer->toolbar()).top() - 1);

            // A taller bar (a video's, an editing mode's) lifts it.
            QWidget* toolbar = viewer->toolbar();
            toolbar->setGeometry(toolbar->geometry().adjusted(0, -60, 0, 0));
            settle();
            const QRect lifted = floatingCapsule(window);
            ASSERT_FALSE(lifted.isEmpty());
            EXPECT_LE(lifted.bottom(), globalRect(toolbar).top() - 1);
            EXPECT_LT(lifted.top(), capsule.top());
        }
    }
}

// Aurora and Pop: the capsule over the comparison stays above its toolbar,
// and leaving the viewer puts it away (the look's own status takes over).
TEST_F(ViewerStatusFixture, TheCapsuleFollowsTheComparisonAndGoesWithTheViewer)
{
    const QString folder = pictureFolder();
    for (ThemeKind kind : {ThemeKind::aurora, ThemeKind::pop}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startIn(kind, QSize(1200, 800), withShare());
        AppState& state = *app->state();
        open(folder, 2);
        const std::optional<ImageRecord> a = recordNamed(state, QStringLiteral("clip.png"));
        const std::optional<ImageRecord> b = recordNamed(state, QStringLiteral("other.png"));
        ASSERT_TRUE(a && b);
        ThemeShell* shell = window->content()->shell();
        ViewerStatusCapsule* capsule = nullptr;
        if (auto* aurora = qobject_cast<AuroraShell*>(shell))
            capsule = aurora->viewerStatus();
        else if (auto* pop = qobject_cast<PopShell*>(shell))
            capsule = pop->viewerStatus();
        ASSERT_TRUE(capsule);

        state.openViewer(*a);
        state.setCompareImages(AppState::ComparePair{*a, *b});
        settle();
        QWidget* compare = window->content()->panes().compare;
        ASSERT_TRUE(compare && compare->isVisible());
        state.showStatus(QStringLiteral("已拷贝 1 项"));
        settle();
        ASSERT_TRUE(capsule->isVisible());
        EXPECT_EQ(capsule->followed(), compare);
        EXPECT_EQ(capsule->text(), QStringLiteral("已拷贝 1 项"));
        const int controls = ViewerStatusCapsule::controlsTop(compare);
        EXPECT_LT(controls, compare->height()); // its toolbar was found
        const QRect drawn(compare->mapFromGlobal(capsule->mapToGlobal(capsule->capsule().topLeft())),
                          capsule->capsule().size());
        EXPECT_LE(drawn.bottom(), controls - 1);
        EXPECT_GE(drawn.top(), 0);

        state.setCompareImages(std::nullopt);
        state.setViewerImage(std::nullopt);
        settle();
        EXPECT_FALSE(capsule->isVisible());
        EXPECT_EQ(capsule->followed(), nullptr);
    }
}
