#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/ThemeKind.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/FocusKeys.h"
#include "Views/Editor/WatermarkEditorWindow.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace menuChoiceWindow {

void writePhoto(const QString& path)
{
    QImage image(QSize(96, 72), QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

QString trail(const QList<Heard>& heard)
{
    QStringList out;
    for (const Heard& h : heard) {
        const QString kind = h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("?");
        out << kind + QStringLiteral(" \"") + h.name + QStringLiteral("\"");
    }
    return out.join(QStringLiteral(" → "));
}

// Two photos in the real window, in English, with the watermark editor.
class MenuChoiceOpensWindowTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;

    void TearDown() override
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    void startIn(AppState::ViewMode mode)
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::en, QLocale::c());
        folder = root.filePath(QStringLiteral("choices"));
        QDir().mkpath(folder);
        writePhoto(folder + QStringLiteral("/b_photo.jpg"));
        writePhoto(folder + QStringLiteral("/c_photo.jpg"));
        LumvexApp::Options o = themeOptions();
        o.panes.watermarkEditor = WatermarkEditorWindow::paneFactory();
        window = ThemeShellFixture::startIn(ThemeKind::classic, QSize(1200, 800), std::move(o));
        state = app->state();
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
        state->setViewMode(mode);
        QApplication::setActiveWindow(window);
        open(folder, 2);
    }

    // The view with the keys on b_photo.jpg, alone chosen.
    QWidget* viewOnPhoto()
    {
        const QString photo = folder + QStringLiteral("/b_photo.jpg");
        state->setSelection({photo});
        state->setFocusedID(photo);
        window->content()->focusBrowser();
        settle();
        QWidget* view = QApplication::focusWidget();
        const bool isView = qobject_cast<ThumbnailGridView*>(view) || qobject_cast<BrowserTableView*>(view);
        return isView && view->isVisible() ? view : nullptr;
    }

    // The viewer open on b_photo.jpg, the keys on its picture.
    QWidget* viewerOnPhoto()
    {
        const QString photo = folder + QStringLiteral("/b_photo.jpg");
        for (const ImageRecord& r : state->displayedImages()) {
            if (r.path == photo)
                state->openViewer(r);
        }
        auto* viewer = window->findChild<ImageViewerView*>();
        if (!viewer || !waitUntil([&] {
                QWidget* keys = QApplication::focusWidget();
                return viewer->isVisible() && keys == viewer->canvas()
                       && keys->accessibleName() == QStringLiteral("b_photo.jpg");
            }))
            return nullptr;
        settle();
        return viewer->canvas();
    }
};

// A choice from a file's menu (the Menu key, in the grid, the list,
// Details and the viewer) that opens a window is heard as that window: the first focus after
// the menu's end is the window's control, and the file under the menu is not
// heard on the way (the window opens a turn after the menu gave the view its
// keys back, and the view told its file in between). A choice that opens
// nothing, and Escape, are heard once as the file.
TEST_F(MenuChoiceOpensWindowTest, TheFirstFocusAfterTheChoiceIsTheWindowItOpens)
{
    enum class Ends { inWindow, onFile };
    const struct {
        const char* name;
        QString entry; // empty: Escape
        Ends ends;
    } choices[] = {
        {"the batch sheet", QStringLiteral("Convert and Resize…"), Ends::inWindow},
        {"the watermark editor", QStringLiteral("Add Watermark…"), Ends::inWindow},
        {"Copy", QStringLiteral("Copy"), Ends::onFile},
        {"Escape", QString(), Ends::onFile},
    };
    const struct {
        const char* name;
        AppState::ViewMode mode;
        bool viewer;
    } views[] = {
        {"grid", AppState::ViewMode::Grid, false},
        {"list", AppState::ViewMode::List, false},
        {"details", AppState::ViewMode::Details, false},
        {"viewer", AppState::ViewMode::Grid, true},
    };
    for (const auto& view : views) {
        for (const auto& choice : choices) {
            SCOPED_TRACE(std::string(choice.name) + " from the " + view.name);
            AccessibilityTest::Listener listener;
            startIn(view.mode);
            QPointer<QWidget> control = view.viewer ? viewerOnPhoto() : viewOnPhoto();
            ASSERT_TRUE(control);

            // The menus met, by address: a context menu is gone once it closed.
            QSet<const QObject*> menus;
            const auto inMenus = [&](const Heard& h) {
                return menus.contains(h.object) || h.type == QAccessible::PopupMenuEnd;
            };
            bool closed = false;
            QString missing;
            // Chooses once the menu is open and has handled what its opening posted.
            QTimer chooser;
            chooser.setInterval(0);
            QObject::connect(&chooser, &QTimer::timeout, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                chooser.stop();
                menus << menu;
                settle();
                if (!choice.entry.isEmpty()) {
                    QAction* entry = nullptr;
                    for (QAction* a : menu->actions()) {
                        if (!entry && a->isVisible() && a->isEnabled() && !a->menu()
                            && a->text().remove(u'&') == choice.entry)
                            entry = a;
                    }
                    if (!entry) {
                        missing = choice.entry;
                        menu->close();
                        closed = true;
                        return;
                    }
                    menu->setActiveAction(entry);
                    settle();
                }
                listener.clear();
                QTest::keyClick(menu, choice.entry.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
                closed = true;
            });
            chooser.start();
            // What the window makes of the Menu key (the grid's menu returns once closed).
            const QPoint at = FocusKeys::contextMenuPoint(control);
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at));
            QApplication::sendEvent(control, &menuKey);
            ASSERT_TRUE(waitUntil([&] { return closed && !QApplication::activePopupWidget(); }))
                << (closed ? "the menu stayed open" : "no menu opened");
            ASSERT_TRUE(missing.isEmpty()) << "no entry " << missing.toStdString();

            const auto toldOutsideMenus = [&] {
                QList<Heard> told;
                for (const Heard& h : listener.heard()) {
                    if (h.type == QAccessible::Focus && !inMenus(h))
                        told << h;
                }
                return told;
            };
            if (choice.ends == Ends::inWindow) {
                // The window it opened has the keys, and has told them.
                QPointer<QWidget> opened;
                ASSERT_TRUE(waitUntil([&] {
                    QWidget* active = QApplication::activeWindow();
                    QWidget* keys = QApplication::focusWidget();
                    if (!active || active == window || !keys || keys->window() != active)
                        return false;
                    opened = active;
                    return !toldOutsideMenus().isEmpty();
                })) << "no window took the keys";
                settle();
                const QList<Heard> told = toldOutsideMenus();
                auto* first = qobject_cast<QWidget*>(told.first().object);
                EXPECT_TRUE(first && first->window() == opened.data())
                    << "first heard: " << trail(told).toStdString();
                for (const Heard& h : told)
                    EXPECT_NE(h.object, control.data()) << "the file under the menu was heard: "
                                                        << trail(told).toStdString();
                opened->close();
                ASSERT_TRUE(waitUntil([&] { return !opened || !opened->isVisible(); }));
                settle();
            } else {
                ASSERT_TRUE(waitUntil([&] { return !toldOutsideMenus().isEmpty(); }))
                    << "nothing told after the menu closed";
                settle();
                EXPECT_EQ(QApplication::focusWidget(), control.data());
                const QList<Heard> told = toldOutsideMenus();
                ASSERT_EQ(told.size(), 1) << trail(told).toStdString();
                EXPECT_EQ(told.first().object, control.data()) << trail(told).toStdString();
                EXPECT_TRUE(told.first().name.contains(QStringLiteral("b_photo.jpg"))) << trail(told).toStdString();
            }
            app.reset();
        }
    }
}

} // namespace menuChoiceWindow
