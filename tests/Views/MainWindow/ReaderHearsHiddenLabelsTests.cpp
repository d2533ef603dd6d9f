#include "Views/Common/ReaderFolderFixture.h"

#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/UnbuiltWindowQuiet.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QTest>

#include <functional>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerHiddenLabels {

QString describe(const Heard& h, const QWidget* part)
{
    return QStringLiteral("%1 %2 '%3' '%4'")
        .arg(h.type == QAccessible::NameChanged ? QStringLiteral("name") : QStringLiteral("description"),
             QString::fromLatin1(part->metaObject()->className()), h.name, h.description);
}

// The names and descriptions a reader heard from a part not there: one it
// last heard hide (a reader keeps a part's showing from the hides and shows
// it hears, so a part renamed in its show before it is told shown is heard
// hidden), one out of sight as it was told, or one there before the step
// and gone from sight once it has settled (renamed on its way out). A part
// heard appearing in the step and going again (a "reading…" line) was there
// when told.
QStringList heardNotShowing(const AccessibilityTest::Listener& listener)
{
    const QList<QWidget*> widgets = QApplication::allWidgets();
    QHash<const QObject*, bool> heardShowing;
    QStringList found;
    for (const Heard& h : listener.heard()) {
        if (h.type == QAccessible::ObjectShow || h.type == QAccessible::ObjectHide) {
            heardShowing.insert(h.object, h.type == QAccessible::ObjectShow);
            continue;
        }
        const bool appeared = heardShowing.value(h.object, false);
        if (h.type != QAccessible::NameChanged && h.type != QAccessible::DescriptionChanged)
            continue;
        QWidget* part = nullptr;
        for (QWidget* w : widgets)
            part = w == h.object ? w : part;
        if (!part || part->isWindow())
            continue;
        const bool heldHidden = !heardShowing.value(h.object, true);
        if (heldHidden || !h.shown || (!part->isVisible() && !appeared))
            found << describe(h, part);
    }
    return found;
}

// A folder of two photos with a folder "trip" of two more, in each look.
class ReaderHearsHiddenLabelsTest : public ReaderFolderFixture {
protected:
    void startIn(ThemeKind theme)
    {
        startOver(theme, themeOptions(), QStringLiteral("labels"),
                  {QStringLiteral("b_photo.jpg"), QStringLiteral("c_photo.jpg")}, {}, QColor(90, 60, 120));
        state->setViewMode(AppState::ViewMode::Grid);
        open(folder, 2);
    }

    // Return on the browser with nothing chosen or current opens the first file.
    bool openFromNothing()
    {
        state->setSelection({});
        state->setFocusedID(std::nullopt);
        window->content()->focusBrowser();
        settle();
        key(Qt::Key_Return);
        return waitUntil([&] {
            ImageViewerView* v = viewer();
            return v && state->viewerImage() && QApplication::focusWidget() == v->canvas()
                   && !v->canvasState().isLoading();
        });
    }

    bool backToBrowser()
    {
        key(Qt::Key_Escape);
        return waitUntil([&] { return !state->viewerImage() && browserKeys() && QApplication::focusWidget() == browserKeys(); });
    }

    // Right in the trip folder typed in, nothing chosen there: one of its photos.
    bool rightToChoose()
    {
        key(Qt::Key_Right);
        const bool one = waitUntil([&] { return state->selection().size() == 1; });
        chosen = one ? *state->selection().cbegin() : QString();
        return one;
    }
    QString chosen;

    bool trashChosen()
    {
        prompts.trashAnswers = {true};
        key(Qt::Key_Delete);
        const bool trashed = waitUntil([&] {
            return !state->isTrashingFiles() && !state->isScanning() && state->displayedImages().size() == 1
                   && browserKeys() && QApplication::focusWidget() == browserKeys();
        });
        EXPECT_TRUE(trashed) << "listed " << state->displayedImages().size() << ", trashing " << state->isTrashingFiles()
                             << ", keys: "
                             << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                             << ", prompts: " << prompts.kinds().join(u',').toStdString();
        return trashed;
    }

    bool undoTrash()
    {
        key(Qt::Key_Z, Qt::ControlModifier);
        const QString back = chosen;
        return waitUntil([&] {
            return QFileInfo::exists(back) && !state->isTrashingFiles() && !state->isScanning()
                   && state->displayedImages().size() == 2 && state->selection().contains(back) && browserKeys()
                   && QApplication::focusWidget() == browserKeys();
        });
    }
};

// Each step changes what the browser's bars say while a part of them hides
// or shows: the viewer covering them, a folder's count appearing, the dock
// rising with a choice. Nothing is heard from a part a reader does not find
// showing, and Clay's header is heard with the new folder whole.
TEST_F(ReaderHearsHiddenLabelsTest, NoLabelOrButtonIsRenamedOutOfSight)
{
    struct Step {
        const char* name;
        ThemeKind theme;
        std::function<bool()> prepare;
        std::function<bool()> act;
    };
    auto none = [] { return true; };
    auto openViewer = [this] { return openFromNothing(); };
    auto typeTrip = [this] { return typeFolder(trip, 2); };
    auto right = [this] { return rightToChoose(); };
    auto toTrashed = [this] {
        EXPECT_TRUE(typeFolder(trip, 2)) << "the folder typed never showed with the keys";
        settle();
        EXPECT_TRUE(rightToChoose()) << "Right chose nothing";
        return trashChosen();
    };
    auto undo = [this] { return undoTrash(); };
    const QList<Step> steps = {
        {"Classic: the viewer opened, the command bar's words", ThemeKind::classic, none, openViewer},
        {"Pop: the viewer opened, the action row's count and pills", ThemeKind::pop, none, openViewer},
        {"Pop: Right in the folder typed, the count appearing", ThemeKind::pop, typeTrip, right},
        {"Pop: a trash undone, the count appearing", ThemeKind::pop, toTrashed, undo},
        {"Aurora: Right in the folder typed, the dock rising", ThemeKind::aurora, typeTrip, right},
        {"Clay: the viewer opened, the batch key's words", ThemeKind::clay, none, openViewer},
        {"Clay: a folder typed, the header", ThemeKind::clay, none, typeTrip},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        startIn(step.theme);
        AccessibilityTest::Listener listener;
        // In front of the listener, as the app has it in front of the
        // platform's bridge.
        UnbuiltWindowQuiet::install();
        ASSERT_TRUE(step.prepare());
        settle();
        auto* header = window->findChild<ClayContentHeader*>();
        const QString statsBefore = header ? header->accessibleDescription() : QString();
        listener.clear();
        ASSERT_TRUE(step.act());
        settle();
        const QStringList hidden = heardNotShowing(listener);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " names or descriptions from parts not showing:\n"
                                      << hidden.join(QLatin1Char('\n')).toStdString();
        // Clay's header: the new folder's name never with the old one's counts.
        QStringList mixed;
        for (const Heard& h : listener.heard()) {
            if (header && h.object == header && h.name != QStringLiteral("labels") && h.description == statsBefore
                && (h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged))
                mixed << h.name + QStringLiteral(" / ") + h.description;
        }
        EXPECT_TRUE(mixed.isEmpty()) << mixed.join(QLatin1Char('\n')).toStdString();
        app.reset();
    }
}

} // namespace readerHiddenLabels
