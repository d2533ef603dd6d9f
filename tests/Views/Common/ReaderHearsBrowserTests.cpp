#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Header/SearchFieldView.h"
#include "Views/MainWindow/Info/InfoPanelView.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"
#include "Views/MainWindow/Info/ThemeInfoPanel.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include <unistd.h>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerBrowser {

void writePhoto(const QString& path)
{
    QImage image(QSize(64, 48), QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

QString nameOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QList<Heard> heardOf(const AccessibilityTest::Listener& listener, QAccessible::Event type, const QObject* object)
{
    QList<Heard> out;
    for (const Heard& h : listener.heard()) {
        if (h.type == type && h.object == object)
            out << h;
    }
    return out;
}

// A folder of four photos and another of two, in the real window.
class ReaderHearsBrowserTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString mixed;
    QString trip;
    QString longFolder;

    void TearDown() override
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    void startIn(SettingsManager::AppLanguage language, ThemeKind theme = ThemeKind::classic)
    {
        InterfaceLanguage::apply(language, QLocale::c());
        mixed = root.filePath(QStringLiteral("mixed"));
        trip = root.filePath(QStringLiteral("mixed/trip"));
        QDir().mkpath(trip);
        for (const char* name : {"a.jpg", "b.jpg", "bb.jpg", "c.jpg"})
            writePhoto(mixed + QLatin1Char('/') + QLatin1String(name));
        for (const char* name : {"d.jpg", "e.jpg"})
            writePhoto(trip + QLatin1Char('/') + QLatin1String(name));
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), themeOptions());
        state = app->state();
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
        QApplication::setActiveWindow(window);
        open(mixed, 4);
    }

    QString file(const QString& name) const { return mixed + QLatin1Char('/') + name; }

    template <typename View>
    View* shown() const
    {
        for (View* v : window->findChildren<View*>()) {
            if (v->isVisible())
                return v;
        }
        return nullptr;
    }

    void chooseNothing()
    {
        state->setSelection({});
        state->setSelectedFolders({});
        state->setFocusedID(std::nullopt);
        settle();
    }

    // Nothing chosen, the keys in the search field, which is returned.
    QLineEdit* searchWithNothingChosen()
    {
        chooseNothing();
        SearchFieldView* search = shown<SearchFieldView>();
        if (!search)
            return nullptr;
        QLineEdit* field = search->field();
        field->setFocus(Qt::ShortcutFocusReason);
        settle();
        return field;
    }

    static QString numbered(int i) { return QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')); }

    // 600 photos in `longFolder`, the folder `name`, links to one as a
    // camera's folder holds many, opened in `mode`: numbered(590) lies far down.
    void openLongFolder(const QString& name, AppState::ViewMode mode)
    {
        longFolder = root.filePath(name);
        QDir().mkpath(longFolder);
        writePhoto(longFolder + QLatin1Char('/') + numbered(0));
        for (int i = 1; i < 600; ++i)
            ASSERT_TRUE(QFile::link(longFolder + QLatin1Char('/') + numbered(0), longFolder + QLatin1Char('/') + numbered(i)));
        open(longFolder, 600);
        state->setViewMode(mode);
        settle();
    }

    // The keys came back to `view`: the first file a reader heard land is
    // `expected`, which the view tells as focused and shows.
    static void expectLandedOnShownFile(const AccessibilityTest::Listener& listener, QWidget* view,
                                        const QString& expected)
    {
        QList<Heard> focus;
        for (const Heard& h : listener.heard()) {
            if (h.type == QAccessible::Focus)
                focus << h;
        }
        ASSERT_FALSE(focus.isEmpty());
        QStringList names;
        for (const Heard& h : focus)
            names << h.name;
        // The view named for its folder may come first; the first file is the one expected.
        const auto firstFile = std::find_if(focus.cbegin(), focus.cend(),
                                            [](const Heard& h) { return h.name.startsWith(QLatin1String("IMG_")); });
        ASSERT_NE(firstFile, focus.cend()) << names.join(QStringLiteral(" → ")).toStdString();
        EXPECT_EQ(firstFile->name, expected) << names.join(QStringLiteral(" → ")).toStdString();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(iface);
        QAccessibleInterface* item = iface->focusChild();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(QAccessible::Name), expected);
        // The file the view tells as focused lies inside what it shows.
        auto* area = qobject_cast<QAbstractScrollArea*>(view);
        ASSERT_TRUE(area);
        const QRect shownRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        EXPECT_TRUE(shownRect.contains(item->rect().center()))
            << "the file lies at " << item->rect().y() << ", the view shows " << shownRect.top() << "–"
            << shownRect.bottom();
    }
};


// The window's name is its title: after going into another folder and back
// up, a reader hears the new name once per change and reads it from then on,
// in the plain look and in one that draws its own title bar.
TEST_F(ReaderHearsBrowserTest, TheWindowsNameFollowsItsTitleAndIsToldOncePerChange)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en, theme);
        ASSERT_EQ(window->windowTitle(), QStringLiteral("Lumvex \u2014 mixed"));
        EXPECT_EQ(nameOf(window), window->windowTitle());

        const struct {
            QString folder;
            qsizetype files;
            QString title;
        } steps[] = {
            {trip, 2, QStringLiteral("Lumvex \u2014 trip")},
            {mixed, 4, QStringLiteral("Lumvex \u2014 mixed")},
        };
        for (const auto& step : steps) {
            listener.clear();
            open(step.folder, step.files);
            EXPECT_EQ(window->windowTitle(), step.title);
            EXPECT_EQ(nameOf(window), step.title);
            const QList<Heard> told = heardOf(listener, QAccessible::NameChanged, window);
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told.first().name, step.title);
        }
        // The same folder again changes nothing and tells nothing.
        listener.clear();
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();
        EXPECT_TRUE(heardOf(listener, QAccessible::NameChanged, window).isEmpty());
        app.reset();
    }
}

// A search tells its count and the file Down goes to from the field that has
// the keys: as its description, told once per change and not at all when a
// keystroke leaves them as they were; nothing once the search is cleared.
// Down then lands on the file told. In English and Traditional Chinese.
TEST_F(ReaderHearsBrowserTest, ASearchIsToldFromTheFieldOncePerChange)
{
    const struct {
        SettingsManager::AppLanguage language;
        QString twoOfFour;
        QString oneOfFour;
        QString none;
    } runs[] = {
        {SettingsManager::AppLanguage::en, QStringLiteral("Found 2 files of 4; Down goes to \"b.jpg\""),
         QStringLiteral("Found 1 file of 4; Down goes to \"bb.jpg\""), QStringLiteral("No files match \"bbx\"")},
        {SettingsManager::AppLanguage::zhHant, QStringLiteral("找到 2 個檔案（共 4 個），按向下鍵前往「b.jpg」"),
         QStringLiteral("找到 1 個檔案（共 4 個），按向下鍵前往「bb.jpg」"), QStringLiteral("沒有找到符合「bbx」的檔案")},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(int(run.language));
        AccessibilityTest::Listener listener;
        startIn(run.language);
        QLineEdit* field = searchWithNothingChosen();
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->hasFocus());
        // Before a search it says what it does, never its name again.
        const QString idle = Localization::text("输入文件名中的文字，筛选当前文件夹");
        EXPECT_EQ(field->accessibleDescription(), idle);
        EXPECT_NE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description),
                  QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name));

        const struct {
            std::function<void()> type;
            QString told; // empty: nothing new is told
            QString description;
        } keys[] = {
            {[&] { QTest::keyClicks(field, QStringLiteral("b")); }, run.twoOfFour, run.twoOfFour},
            {[&] { QTest::keyClicks(field, QStringLiteral(" ")); }, QString(), run.twoOfFour},
            {[&] { QTest::keyClick(field, Qt::Key_Backspace); }, QString(), run.twoOfFour},
            {[&] { QTest::keyClicks(field, QStringLiteral("b")); }, run.oneOfFour, run.oneOfFour},
            {[&] { QTest::keyClicks(field, QStringLiteral("x")); }, run.none, run.none},
            {[&] { QTest::keyClick(field, Qt::Key_Backspace); }, run.oneOfFour, run.oneOfFour},
        };
        for (const auto& k : keys) {
            listener.clear();
            k.type();
            settle();
            SCOPED_TRACE(field->text().toStdString());
            EXPECT_EQ(field->accessibleDescription(), k.description);
            // Nothing from another look's field, hidden, that follows the text.
            for (const Heard& h : listener.heard()) {
                EXPECT_TRUE(h.shown || !qobject_cast<QLineEdit*>(h.object))
                    << "heard from a hidden field: " << int(h.type) << " " << h.text.toStdString();
            }
            const QList<Heard> told = heardOf(listener, QAccessible::DescriptionChanged, field);
            if (k.told.isEmpty()) {
                EXPECT_TRUE(told.isEmpty()) << told.constFirst().description.toStdString();
            } else {
                ASSERT_EQ(told.size(), 1);
                EXPECT_EQ(told.first().description, k.told);
                EXPECT_TRUE(told.first().hadKeys);
            }
        }
        // Down goes where the field said, and chooses it alone: a folder
        // chosen beside it is let go.
        state->setSelectedFolders({file(QStringLiteral("trip"))});
        state->setSelection({file(QStringLiteral("bb.jpg"))});
        state->setFocusedID(file(QStringLiteral("bb.jpg")));
        settle();
        QTest::keyClick(field, Qt::Key_Down);
        settle();
        EXPECT_EQ(state->focusedID(), std::optional<QString>(file(QStringLiteral("bb.jpg"))));
        EXPECT_EQ(state->selection(), QSet<QString>{file(QStringLiteral("bb.jpg"))});
        EXPECT_TRUE(state->selectedFolders().isEmpty());
        // Cleared, it says again what it does, once.
        listener.clear();
        state->setSearchText(QString());
        settle();
        EXPECT_EQ(field->accessibleDescription(), idle);
        EXPECT_EQ(heardOf(listener, QAccessible::DescriptionChanged, field).size(), 1);
        app.reset();
    }
}

// Return in the search field takes the keys to the file the field tells of,
// the first match, chosen alone and first heard as that file from the shown
// view, in the grid, the list and Details; the keypad's Enter the same.
// Without a match, the keys stay in the field and nothing changes.
TEST_F(ReaderHearsBrowserTest, ReturnInTheSearchFieldGoesToTheFirstMatch)
{
    const struct {
        AppState::ViewMode mode;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } runs[] = {
        {AppState::ViewMode::Grid, Qt::Key_Return, Qt::NoModifier},
        {AppState::ViewMode::List, Qt::Key_Return, Qt::NoModifier},
        {AppState::ViewMode::Details, Qt::Key_Return, Qt::NoModifier},
        {AppState::ViewMode::Grid, Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(int(run.mode));
        SCOPED_TRACE(int(run.key));
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en);
        state->setViewMode(run.mode);
        settle();
        QLineEdit* field = searchWithNothingChosen();
        ASSERT_TRUE(field);

        // No match: Return changes nothing.
        QTest::keyClicks(field, QStringLiteral("bbx"));
        ASSERT_TRUE(waitUntil([&] { return state->displayedImages().isEmpty(); }));
        settle();
        listener.clear();
        QTest::keyClick(field, run.key, run.modifiers);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text(), QStringLiteral("bbx"));
        EXPECT_TRUE(state->selection().isEmpty());
        EXPECT_FALSE(state->focusedID().has_value());
        EXPECT_FALSE(state->viewerImage().has_value());
        for (const Heard& h : listener.heard())
            EXPECT_NE(h.type, QAccessible::Focus) << "heard " << h.name.toStdString();

        // Two matches: the first, b.jpg, before bb.jpg.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("b"));
        ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == 2; }));
        settle();
        listener.clear();
        QTest::keyClick(field, run.key, run.modifiers);
        settle();
        const QString first = file(QStringLiteral("b.jpg"));
        EXPECT_EQ(state->focusedID(), std::optional<QString>(first));
        EXPECT_EQ(state->selection(), QSet<QString>{first});
        EXPECT_FALSE(state->viewerImage().has_value()) << "Return in the field opens nothing";
        QWidget* view = QApplication::focusWidget();
        ASSERT_TRUE(view && view != field && view->isVisible());
        EXPECT_EQ(state->searchText(), QStringLiteral("b"));

        QStringList names;
        const Heard* firstFile = nullptr;
        for (const Heard& h : listener.heard()) {
            if (h.type != QAccessible::Focus)
                continue;
            names << h.name;
            EXPECT_TRUE(h.shown) << "heard from a hidden control: " << h.name.toStdString();
            if (!firstFile && h.name.endsWith(QLatin1String(".jpg")))
                firstFile = &h;
        }
        ASSERT_TRUE(firstFile) << names.join(QStringLiteral(" → ")).toStdString();
        EXPECT_EQ(firstFile->name, QStringLiteral("b.jpg")) << names.join(QStringLiteral(" → ")).toStdString();
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(view)->focusChild();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("b.jpg"));
        app.reset();
    }
}

// A search in a long folder finds a file far down, Down takes it, and the
// search is cleared (Ctrl+F, Escape) and left (Escape): the keys land on that
// file where it now lies, scrolled into view before the first focus a reader
// hears, in every view. Before, the grid stayed at its top, and the file
// heard was off screen until the next arrow.
TEST_F(ReaderHearsBrowserTest, ASearchClearedLandsOnTheFileFoundWhereItShows)
{
    for (AppState::ViewMode mode : {AppState::ViewMode::Grid, AppState::ViewMode::List, AppState::ViewMode::Details}) {
        SCOPED_TRACE(int(mode));
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en);
        ASSERT_NO_FATAL_FAILURE(openLongFolder(QStringLiteral("long-%1").arg(int(mode)), mode));
        QLineEdit* field = searchWithNothingChosen();
        ASSERT_TRUE(field);
        QTest::keyClicks(field, QStringLiteral("0590"));
        ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == 1; }));
        settle();
        QTest::keyClick(field, Qt::Key_Down);
        settle();
        const QString found = longFolder + QLatin1Char('/') + numbered(590);
        ASSERT_EQ(state->focusedID(), std::optional<QString>(found));
        QWidget* view = QApplication::focusWidget();
        ASSERT_TRUE(view && view != field);

        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == 600; }));
        settle();
        listener.clear();
        QTest::keyClick(field, Qt::Key_Escape);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(state->focusedID(), std::optional<QString>(found));
        ASSERT_NO_FATAL_FAILURE(expectLandedOnShownFile(listener, view, numbered(590)));
        app.reset();
    }
}

// The keys coming back to a view land on their file where it shows: the
// view scrolled away from it while the keys were in the search field (by the
// wheel, or by a long list that moved it) brings it into view before a
// reader hears it, in the grid, the list and Details.
TEST_F(ReaderHearsBrowserTest, TheKeysComingBackToAViewBringTheirFileIntoView)
{
    for (AppState::ViewMode mode : {AppState::ViewMode::Grid, AppState::ViewMode::List, AppState::ViewMode::Details}) {
        SCOPED_TRACE(int(mode));
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en);
        ASSERT_NO_FATAL_FAILURE(openLongFolder(QStringLiteral("away-%1").arg(int(mode)), mode));
        const QString far = longFolder + QLatin1Char('/') + numbered(590);
        state->setSelection({far});
        state->setFocusedID(far);
        window->content()->focusBrowser();
        settle();
        auto* view = qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget());
        ASSERT_TRUE(view && view->isVisible());

        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        settle();
        QLineEdit* field = shown<SearchFieldView>()->field();
        ASSERT_EQ(QApplication::focusWidget(), field);
        view->verticalScrollBar()->setValue(0);
        settle();
        listener.clear();
        QTest::keyClick(field, Qt::Key_Escape);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(state->focusedID(), std::optional<QString>(far));
        ASSERT_NO_FATAL_FAILURE(expectLandedOnShownFile(listener, view, numbered(590)));
        app.reset();
    }
}

// Choosing files and stepping through them is heard only from what shows,
// in every look: the panes another look's shell left out wait hidden, and
// say nothing as the selection changes their buttons' words.
TEST_F(ReaderHearsBrowserTest, ChoosingFilesIsHeardOnlyFromWhatShows)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en, theme);
        chooseNothing();
        for (const QSet<QString>& chosen : {QSet<QString>{file(QStringLiteral("a.jpg"))},
                                            QSet<QString>{file(QStringLiteral("b.jpg"))}, QSet<QString>{}}) {
            SCOPED_TRACE(chosen.size());
            listener.clear();
            state->setSelection(chosen);
            state->setFocusedID(chosen.isEmpty() ? std::nullopt : std::optional<QString>(*chosen.begin()));
            settle();
            // Hidden when heard and still hidden: a new row names itself just
            // before it shows, which a reader asking after the event finds shown.
            const QList<QWidget*> widgets = QApplication::allWidgets();
            for (const Heard& h : listener.heard()) {
                const bool tells = h.type == QAccessible::Focus || h.type == QAccessible::NameChanged
                                   || h.type == QAccessible::DescriptionChanged || h.type == QAccessible::ValueChanged;
                auto* part = static_cast<QWidget*>(nullptr);
                for (QWidget* w : widgets)
                    part = w == h.object ? w : part;
                // A text field's own scroll bar, turned off for good, is no
                // part a reader can reach: Qt moves it as the text changes.
                const auto* field = part && part->parentWidget()
                                        ? qobject_cast<QAbstractScrollArea*>(part->parentWidget()->parentWidget())
                                        : nullptr;
                if (qobject_cast<QScrollBar*>(part) && field
                    && field->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                    && field->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                    continue;
                EXPECT_FALSE(tells && !h.shown && part && !part->isVisible())
                    << "heard from a hidden part: " << int(h.type) << " " << part->metaObject()->className() << " '"
                    << h.name.toStdString() << "'";
            }
        }
        app.reset();
    }
}

// An arrow in the grid is heard only from what shows, in every look: the
// command bars of the looks left out keep their buttons as they were while
// the selection changes what those could do, and catch up as they show.
TEST_F(ReaderHearsBrowserTest, AnArrowInTheGridIsHeardOnlyFromWhatShows)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en, theme);
        state->setSelection({});
        state->setSelectedFolders({trip});
        state->setFocusedID(trip);
        window->content()->focusBrowser();
        settle();
        QWidget* grid = QApplication::focusWidget();
        ASSERT_TRUE(grid && grid->isVisible());
        // Folder to file, file to file, and back onto the folder: each
        // changes what a command bar's buttons may do.
        const struct {
            Qt::Key key;
            const char* lands;
        } steps[] = {{Qt::Key_Right, "a.jpg"}, {Qt::Key_Right, "b.jpg"}, {Qt::Key_Left, "a.jpg"}, {Qt::Key_Left, "trip"}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.lands);
            listener.clear();
            QTest::keyClick(grid, step.key);
            settle();
            const QString lands = QString::fromLatin1(step.lands);
            if (lands == QLatin1String("trip"))
                EXPECT_EQ(state->selectedFolders(), QSet<QString>{trip});
            else
                EXPECT_EQ(state->focusedID(), std::optional<QString>(file(lands)));
            const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, window);
            EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " from hidden parts:\n"
                                          << hidden.join(QLatin1Char('\n')).toStdString();
        }
        app.reset();
    }
}

// The List and Details views land on a row a reader hears: Tab onto them
// with nothing chosen tells the first row (the folder "trip", as in the
// grid), and the first Down chooses it instead of stepping over it; after another folder is shown under the keys
// the first Down reads that folder's first file; closing the viewer onto
// them tells the row it showed.
TEST_F(ReaderHearsBrowserTest, TheListAndDetailsLandOnARowAndTellIt)
{
    for (AppState::ViewMode mode : {AppState::ViewMode::List, AppState::ViewMode::Details}) {
        SCOPED_TRACE(int(mode));
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en);
        state->setViewMode(mode);
        settle();
        chooseNothing();
        BrowserTableView* table = shown<BrowserTableView>();
        ASSERT_TRUE(table);
        SearchFieldView* search = shown<SearchFieldView>();
        ASSERT_TRUE(search);
        search->field()->setFocus(Qt::ShortcutFocusReason);
        settle();

        listener.clear();
        table->setFocus(Qt::TabFocusReason);
        settle();
        auto told = listener.last(QAccessible::Focus, table);
        ASSERT_TRUE(told);
        const QList<Heard> focus = heardOf(listener, QAccessible::Focus, table);
        const bool rowTold = std::any_of(focus.cbegin(), focus.cend(),
                                         [](const Heard& h) { return h.name == QStringLiteral("trip"); });
        EXPECT_TRUE(rowTold) << "heard " << told->name.toStdString();
        EXPECT_TRUE(state->selection().isEmpty()) << "landing chooses nothing";

        const QString steps[] = {QStringLiteral("trip"), QStringLiteral("a.jpg")};
        for (const QString& expected : steps) {
            listener.clear();
            QTest::keyClick(table, Qt::Key_Down);
            settle();
            told = listener.last(QAccessible::Focus, table);
            ASSERT_TRUE(told) << expected.toStdString();
            EXPECT_EQ(told->name, expected);
            if (expected == QLatin1String("trip")) {
                EXPECT_EQ(state->selectedFolders(), QSet<QString>{trip});
            } else {
                EXPECT_EQ(state->selection(), QSet<QString>{file(expected)});
            }
        }

        // Another folder shown under the keys, nothing chosen there.
        open(trip, 2);
        chooseNothing();
        ASSERT_TRUE(table->hasFocus());
        listener.clear();
        QTest::keyClick(table, Qt::Key_Down);
        settle();
        told = listener.last(QAccessible::Focus, table);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->name, QStringLiteral("d.jpg"));
        EXPECT_EQ(state->selection(), QSet<QString>{trip + QStringLiteral("/d.jpg")});

        // The viewer opened on e.jpg and closed by Escape.
        QTest::keyClick(table, Qt::Key_Down);
        settle();
        QTest::keyClick(table, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return state->viewerImage().has_value(); }));
        settle();
        listener.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage() && table->hasFocus(); }));
        settle();
        told = listener.last(QAccessible::Focus, table);
        ASSERT_TRUE(told);
        const QList<Heard> back = heardOf(listener, QAccessible::Focus, table);
        EXPECT_TRUE(std::any_of(back.cbegin(), back.cend(),
                                [](const Heard& h) { return h.name == QStringLiteral("e.jpg"); }))
            << "heard " << told->name.toStdString();
        app.reset();
    }
}

// Clay's sort button reads what it shows, the key and its direction, and a
// change of either is told; what the button does is its description.
TEST_F(ReaderHearsBrowserTest, ClaysSortButtonReadsTheKeyAndDirectionShown)
{
    const struct {
        SettingsManager::AppLanguage language;
        QString ascending;
        QString descending;
        QString byDate;
    } runs[] = {
        {SettingsManager::AppLanguage::en, QStringLiteral("Name, ascending"), QStringLiteral("Name, descending"),
         QStringLiteral("Date Modified, descending")},
        {SettingsManager::AppLanguage::zhHant, QStringLiteral("名稱，遞增"), QStringLiteral("名稱，遞減"),
         QStringLiteral("修改日期，遞減")},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(int(run.language));
        AccessibilityTest::Listener listener;
        startIn(run.language, ThemeKind::clay);
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
        settle();
        auto* header = window->findChild<ClayContentHeader*>();
        ASSERT_TRUE(header);
        QToolButton* sort = header->sortButton();
        ASSERT_TRUE(sort && sort->isVisible());
        EXPECT_EQ(nameOf(sort), run.ascending);
        EXPECT_TRUE(nameOf(sort).startsWith(sort->text())) << "what the screen shows first";
        EXPECT_EQ(QAccessible::queryAccessibleInterface(sort)->text(QAccessible::Description),
                  Localization::text("排序方式"));

        const struct {
            std::function<void()> change;
            QString name;
        } changes[] = {
            {[&] { state->setSortAscending(false); }, run.descending},
            {[&] { state->setSortKey(AppState::SortKey::ModifiedAt); }, run.byDate},
        };
        for (const auto& c : changes) {
            listener.clear();
            c.change();
            settle();
            EXPECT_EQ(nameOf(sort), c.name);
            const QList<Heard> told = heardOf(listener, QAccessible::NameChanged, sort);
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told.first().name, c.name);
        }
        app.reset();
    }
}

// Stepping through photos without a place, the information panel tells the
// new file's texts and nothing of its location line when the answer comes
// before the loading line's wait is over: no "Reading the location…" on each
// step, no hide and show of "No location", in every look.
TEST_F(ReaderHearsBrowserTest, SteppingThroughPhotosTellsOnlyTheSettledLocation)
{
    // A loaded machine may take longer than the usual wait to answer.
    PhotoLocationSection::setLoadingDelayForTesting(60000);
    const auto restore = qScopeGuard([] { PhotoLocationSection::setLoadingDelayForTesting(-1); });
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en, theme);
        // Photos of their own per look: a location read before is remembered
        // and shows without any wait.
        const QString folder = root.filePath(QStringLiteral("steps-") + rawValue(theme));
        QDir().mkpath(folder);
        const QStringList names{QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg"),
                                QStringLiteral("p4.jpg")};
        // One photo under four names: the same dates and size, so a step
        // changes only the name and the path, whatever minute each was written in.
        writePhoto(folder + QLatin1Char('/') + names.first());
        for (qsizetype i = 1; i < names.size(); ++i)
            ASSERT_EQ(::link(QFile::encodeName(folder + QLatin1Char('/') + names.first()).constData(),
                             QFile::encodeName(folder + QLatin1Char('/') + names[i]).constData()),
                      0);
        open(folder, names.size());
        // The photos' pixel sizes come after the listing: landing between two
        // steps, their row would rename the rows below it in the panel.
        ASSERT_TRUE(waitUntilQuiet([&] { return state->isQuiet(); }));
        const QString first = folder + QStringLiteral("/p1.jpg");
        state->setInfoPanelVisible(true);
        state->setSelectedFolders({});
        state->setSelection({first});
        state->setFocusedID(first);
        window->content()->focusBrowser();
        settle();
        PhotoLocationSection* section = shown<PhotoLocationSection>();
        ASSERT_TRUE(section);
        ASSERT_TRUE(waitUntil(
            [&] { return std::holds_alternative<PhotoLocationState::NoLocation>(section->view()); }));
        settle();
        QWidget* panel = section->parentWidget();
        while (panel && !qobject_cast<InfoPanelView*>(panel) && !qobject_cast<ThemeInfoPanel*>(panel))
            panel = panel->parentWidget();
        ASSERT_TRUE(panel);
        QWidget* grid = QApplication::focusWidget();
        ASSERT_TRUE(grid && grid->isVisible());

        const auto within = [](const QObject* object, const QWidget* part) {
            for (auto* w = qobject_cast<const QWidget*>(object); w; w = w->parentWidget()) {
                if (w == part)
                    return true;
            }
            return false;
        };
        const QString loading = Localization::text("正在读取位置信息…");
        ASSERT_EQ(loading, QStringLiteral("Reading the location\u2026"));
        for (qsizetype i = 1; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            listener.clear();
            QTest::keyClick(grid, Qt::Key_Right);
            const QString now = folder + QLatin1Char('/') + names[i];
            ASSERT_EQ(state->focusedID(), std::optional<QString>(now));
            ASSERT_TRUE(waitUntil([&] {
                return section->file() && section->file()->path == now
                       && std::holds_alternative<PhotoLocationState::NoLocation>(section->view());
            }));
            settle();
            EXPECT_FALSE(section->showsLoadingLine());
            int fromLocation = 0;
            int fromPanel = 0;
            int namesFromPanel = 0;
            QStringList told;
            for (const Heard& h : listener.heard()) {
                EXPECT_FALSE(h.name.contains(loading) || h.text.contains(loading) || h.description.contains(loading))
                    << "told " << h.name.toStdString();
                fromLocation += within(h.object, section) ? 1 : 0;
                if (!within(h.object, panel))
                    continue;
                ++fromPanel;
                namesFromPanel += h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged;
                told << QStringLiteral("0x%1 %2 '%3' '%4'")
                            .arg(int(h.type), 0, 16)
                            .arg(QString::fromLatin1(h.object->metaObject()->className()), h.name, h.text);
            }
            // "No location" then, and still: nothing of that line changed.
            EXPECT_EQ(fromLocation, 0);
            // Only the file name's field is renamed; it and the path field
            // tell their new text (the text change and the caret each).
            EXPECT_LE(namesFromPanel, 1) << told.join(QLatin1Char('\n')).toStdString();
            EXPECT_LE(fromPanel, 6) << told.join(QLatin1Char('\n')).toStdString();
        }
        app.reset();
    }
}

} // namespace readerBrowser
