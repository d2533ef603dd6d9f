/*
 * Runs a table of steps against the real window, checking which accessibility events come from
 * widgets that are not showing. Every step starts the app afresh in one theme, hides a part,
 * changes it while a listener records events, then brings it into sight and reads it through Qt's
 * accessibility interfaces. The listener is cleared before the change and again before the reveal,
 * so each check covers one phase only. The steps are lambdas over the fixture's members and two
 * locals, and later ones count on the folder being put back to its two photos.
 */
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/ThemeKind.h"
#include "Services/BatchPlanner.h"
#include "Utilities/Localization.h"
#include "Views/BatchProcess/BatchOutcomeView.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/ReaderFolderFixture.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerHidden {

// A null object, or one Qt has no interface for, gives null. Qt's accessibility cache owns what is
// returned, so callers must not delete it.
QAccessibleInterface* readerOf(QObject* object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The names a reader reads of a list's items.
QStringList itemNames(QWidget* list)
{
    QStringList names;
    QAccessibleInterface* iface = readerOf(list);
    // Testing `iface` in the condition makes a null list, or one without an interface, yield no
    // names. Children that come back null are skipped, so the result can be shorter than
    // childCount().
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        if (QAccessibleInterface* item = iface->child(i))
            names << item->text(QAccessible::Name);
    }
    return names;
}

// Whether `part` was heard, on screen, telling a reader its list changed.
bool heardListTold(const AccessibilityTest::Listener& listener, const QObject* part)
{
    // All three conditions must hold for the same event: a table model change from `part` itself
    // that was recorded as not shown does not count, nor does one from a child object.
    for (const Heard& h : listener.heard()) {
        if (h.object == part && h.shown && h.type == QAccessible::TableModelChanged)
            return true;
    }
    return false;
}

// A folder of two photos with a folder of two more in it, in the real window.
class ReaderHearsHiddenPartsTest : public ReaderFolderFixture {
protected:
    static inline const QColor kColour{60, 90, 120};

    // The remove fails harmlessly when no copy was made. If a copy stayed behind, the folder would
    // hold three photos before a step adds its own, and a wait for three would prove nothing.
    void startIn(ThemeKind theme)
    {
        // The copy an earlier look's step made.
        QFile::remove(root.filePath(QStringLiteral("hidden/a_copy.jpg")));
        startOver(theme, themeOptions(), QStringLiteral("hidden"), {QStringLiteral("b_photo.jpg"), QStringLiteral("c_photo.jpg")},
                  {}, kColour);
        // The Details step changes the mode after this, in its own prepare, so each step begins in
        // the grid.
        state->setViewMode(AppState::ViewMode::Grid);
        open(folder, 2);
    }

    // Takes the first match, showing or not, so callers check isVisible() themselves. Null when
    // the window has no such view.
    template <typename View>
    View* viewOf() const
    {
        const QList<View*> views = window->findChildren<View*>();
        return views.isEmpty() ? nullptr : views.first();
    }

    // The focused file, chosen or not, opened with Return from the browser.
    bool openFocused(const QString& name, bool chosen = true)
    {
        // The current folder comes first because some steps have typed their way into `trip`,
        // where d.jpg is; `folder` serves only when none is current.
        const QString path = state->currentFolder().value_or(folder) + QLatin1Char('/') + name;
        // Without `chosen` the file has the focus but the selection is empty, which is how Pop's
        // count step starts.
        state->setSelection(chosen ? QSet<QString>{path} : QSet<QString>{});
        state->setFocusedID(path);
        window->content()->focusBrowser();
        settle();
        key(Qt::Key_Return);
        // Waits for the right file, the keys on the canvas and the end of loading. Returning while
        // the image still loads would let its late events fall into the next phase.
        const bool opened = waitUntil([&] {
            ImageViewerView* v = viewer();
            return v && state->viewerImage() && state->viewerImage()->filename == name
                   && QApplication::focusWidget() == v->canvas() && !v->canvasState().isLoading();
        });
        // EXPECT, since a gtest ASSERT needs a function returning void; the result tells the
        // caller to stop.
        EXPECT_TRUE(opened) << "shown: " << (state->viewerImage() ? state->viewerImage()->filename.toStdString() : "none")
                            << ", keys: "
                            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        return opened;
    }

    bool backToBrowser()
    {
        key(Qt::Key_Escape);
        // The middle test keeps a null browserKeys() from matching a null focus widget.
        return waitUntil([&] { return !state->viewerImage() && browserKeys() && QApplication::focusWidget() == browserKeys(); });
    }

    // The header's Back button on screen, read or told as "Back".
    QAbstractButton* backButton() const
    {
        const QString back = Localization::text("后退");
        for (auto* button : window->findChildren<QAbstractButton*>()) {
            QAccessibleInterface* iface = readerOf(button);
            // A prefix is enough, so text after the word does no harm. The button returned has an
            // interface, which lets the Back steps use readerOf(back) without a null check.
            if (button->isVisible() && iface
                && (iface->text(QAccessible::Name).startsWith(back) || button->toolTip().startsWith(back)))
                return button;
        }
        return nullptr;
    }
};

// Each step changes a part out of sight: nothing is heard from it (nor from
// any other part not showing) while it is out of sight, and once it shows a
// reader reads it as it is: the table's rows, the grid's new copy, the
// field's folder, Back's enabling, the count's words.
TEST_F(ReaderHearsHiddenPartsTest, APartOutOfSightTellsNothingAndReadsRightOnceShown)
{
    struct Step {
        const char* name;
        ThemeKind theme;
        // Brings the part out of sight, unheard.
        std::function<bool()> prepare;
        // Starts what changes out of sight; the window it happens in.
        std::function<QWidget*()> act;
        // Brings the part into sight.
        std::function<bool()> reveal;
        // Whether a reader reads the part as it is, once it shows.
        std::function<void(const AccessibilityTest::Listener&)> readsRight;
    };
    // Declared before the steps, whose lambdas hold them by reference. The sheet owns the outcome
    // view through its page, so resetting the sheet deletes the view and clears the QPointer.
    std::unique_ptr<QWidget> sheet;
    QPointer<QWidget> outcome;
    // The lambdas capture by reference and run later, so they see the window and state of the app
    // started for their own step, though none exists yet here.
    const QList<Step> steps = {
        {"a batch's failures listed while out of sight", ThemeKind::classic,
         [&] {
             sheet = std::make_unique<QWidget>();
             sheet->resize(500, 400);
             new QVBoxLayout(new QWidget(sheet.get()));
             sheet->show();
             return QTest::qWaitForWindowExposed(sheet.get());
         },
         [&]() -> QWidget* {
             // The page is the sheet's only child widget at this point, so an untyped search finds
             // it.
             auto* page = sheet->findChild<QWidget*>();
             BatchSummary summary;
             summary.results << BatchItemResult{QStringLiteral("/p/a.jpg"), QStringLiteral("a.jpg"), std::nullopt,
                                                QStringLiteral("Couldn't decode")}
                             << BatchItemResult{QStringLiteral("/p/b.jpg"), QStringLiteral("b.jpg"), std::nullopt,
                                                QStringLiteral("Disk full")};
             // The failures go in through the constructor, before the view is shown.
             outcome = new BatchOutcomeView(summary, false, page);
             page->layout()->addWidget(outcome);
             return sheet.get();
         },
         [&] {
             outcome->show();
             return outcome->isVisible();
         },
         [&](const AccessibilityTest::Listener& listener) {
             auto* table = outcome->findChild<QTableView*>(QStringLiteral("failureList"));
             ASSERT_TRUE(table && table->isVisible());
             QAccessibleInterface* iface = readerOf(table);
             ASSERT_TRUE(iface && iface->tableInterface());
             EXPECT_EQ(iface->tableInterface()->rowCount(), 2);
             // Rows count from 0: row 1 is the second failure, b.jpg, with the file name in column
             // 0.
             QAccessibleInterface* cell = iface->tableInterface()->cellAt(1, 0);
             ASSERT_TRUE(cell);
             EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("b.jpg"));
             (void)listener;
         }},
        {"a copy listed under the viewer, in the grid", ThemeKind::classic,
         [&] { return openFocused(QStringLiteral("b_photo.jpg")); },
         [&]() -> QWidget* {
             const QString copy = file(QStringLiteral("a_copy.jpg"));
             writePhoto(copy, kColour);
             // Two photos plus the copy make 3; the folder `trip` is not among the images, though
             // Details gives it a row. Null on failure stops the test at the loop's ASSERT.
             if (!state->listSavedCopy(copy) || !waitUntil([&] { return state->displayedImages().size() == 3; }))
                 return nullptr;
             return window;
         },
         [&] { return backToBrowser(); },
         [&](const AccessibilityTest::Listener& listener) {
             auto* grid = viewOf<ThumbnailGridView>();
             ASSERT_TRUE(grid && grid->isVisible());
             EXPECT_TRUE(itemNames(grid).contains(QStringLiteral("a_copy.jpg"))) << itemNames(grid).join(u',').toStdString();
             EXPECT_TRUE(heardListTold(listener, grid)) << "the grid shown never told its new list";
         }},
        {"a copy listed under the viewer, in Details", ThemeKind::classic,
         [&] {
             // Switched and settled before the viewer opens, so the table is the view that lies
             // under it.
             state->setViewMode(AppState::ViewMode::Details);
             settle();
             return openFocused(QStringLiteral("b_photo.jpg"));
         },
         [&]() -> QWidget* {
             const QString copy = file(QStringLiteral("a_copy.jpg"));
             writePhoto(copy, kColour);
             if (!state->listSavedCopy(copy) || !waitUntil([&] { return state->displayedImages().size() == 3; }))
                 return nullptr;
             return window;
         },
         [&] { return backToBrowser(); },
         [&](const AccessibilityTest::Listener& listener) {
             auto* table = viewOf<BrowserTableView>();
             ASSERT_TRUE(table && table->isVisible());
             QAccessibleInterface* iface = readerOf(table);
             ASSERT_TRUE(iface && iface->tableInterface());
             EXPECT_EQ(iface->tableInterface()->rowCount(), 4); // trip, the copy and the two photos
             EXPECT_TRUE(heardListTold(listener, table)) << "the table shown never told its new rows";
         }},
        {"a folder typed in the address bar", ThemeKind::classic, [] { return true; },
         [&]() -> QWidget* {
             return typeFolder(trip, 2) ? window : nullptr;
         },
         [&] {
             key(Qt::Key_L, Qt::ControlModifier);
             return waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; });
         },
         [&](const AccessibilityTest::Listener&) {
             auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             ASSERT_TRUE(field && field->isVisible());
             QAccessibleInterface* iface = readerOf(field);
             ASSERT_TRUE(iface && iface->textInterface());
             // Reads the whole field, from 0 to its character count, so leftover text from the
             // former folder would fail the comparison.
             EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), trip);
         }},
        {"a photo opened, Back in Classic", ThemeKind::classic, [&] { return typeFolder(trip, 2); },
         [&]() -> QWidget* { return openFocused(QStringLiteral("d.jpg")) ? window : nullptr; },
         [&] { return backToBrowser(); },
         [&](const AccessibilityTest::Listener&) {
             QAbstractButton* back = backButton();
             ASSERT_TRUE(back);
             // Compared with the state's own answer, not a fixed value: the button and what a
             // reader is told must both agree with canGoBack().
             EXPECT_EQ(back->isEnabled(), state->canGoBack());
             EXPECT_EQ(bool(readerOf(back)->state().disabled), !state->canGoBack());
         }},
        {"a photo opened, Clay's keys", ThemeKind::clay, [&] { return typeFolder(trip, 2); },
         [&]() -> QWidget* { return openFocused(QStringLiteral("d.jpg")) ? window : nullptr; },
         [&] { return backToBrowser(); },
         [&](const AccessibilityTest::Listener&) {
             QAbstractButton* back = backButton();
             ASSERT_TRUE(back);
             EXPECT_EQ(bool(readerOf(back)->state().disabled), !state->canGoBack());
         }},
        {"a photo opened, Pop's count", ThemeKind::pop, [] { return true; },
         [&]() -> QWidget* { return openFocused(QStringLiteral("b_photo.jpg"), false) ? window : nullptr; },
         [&] { return backToBrowser(); },
         [&](const AccessibilityTest::Listener&) {
             // The number is taken after the return to the browser, so the label must match the
             // selection as it is now, whatever opening the photo did to it.
             const QString words = Localization::format("已选 %lld 项", qsizetype(state->selection().size()));
             QLabel* count = nullptr;
             for (auto* label : window->findChildren<QLabel*>()) {
                 if (label->isVisible() && label->text() == words)
                     count = label;
             }
             ASSERT_TRUE(count) << words.toStdString();
             EXPECT_EQ(readerOf(count)->text(QAccessible::Name), words);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        startIn(step.theme);
        // Made after the start, so the app's start-up is not recorded.
        AccessibilityTest::Listener listener;
        ASSERT_TRUE(step.prepare());
        // Settling first delivers what prepare left pending; clearing then drops it, leaving only
        // events that `act` causes.
        settle();
        listener.clear();
        QWidget* where = step.act();
        ASSERT_TRUE(where);
        // Changes may be told from posted events, so they must arrive before the hidden parts are
        // checked.
        settle();
        const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, where);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " of " << listener.heard().size()
                                      << " events from parts not showing:\n"
                                      << hidden.join(QLatin1Char('\n')).toStdString();
        // From here only the reveal is recorded, so heardListTold() cannot be satisfied by
        // something told earlier.
        listener.clear();
        ASSERT_TRUE(step.reveal());
        settle();
        // An ASSERT failing inside readsRight leaves that lambda only; the check and cleanup below
        // still run.
        step.readsRight(listener);
        // The reveal hides parts too, such as the viewer on the way back, and those must be silent
        // as well.
        const QStringList shownLate = AccessibilityTest::heardFromHiddenParts(listener, where);
        EXPECT_TRUE(shownLate.isEmpty()) << shownLate.join(QLatin1Char('\n')).toStdString();
        // Does nothing for steps that made no sheet. The app goes last, and the next startIn
        // builds another.
        sheet.reset();
        app.reset();
    }
}

} // namespace readerHidden
