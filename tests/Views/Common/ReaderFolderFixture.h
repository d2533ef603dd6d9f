#pragma once

// The real window in English over a folder of small photos (and clips only
// a stand-in player plays) holding a folder "trip" of two more photos, for
// tests of what a reader hears; the interface's language goes back after.
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/ThemeKind.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Viewer/ImageViewerView.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QTest>

class ReaderFolderFixture : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;
    QString trip;

    void TearDown() override
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    static void writePhoto(const QString& path, const QColor& colour)
    {
        QImage image(QSize(160, 120), QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "JPEG", 90));
    }

    // Writes the folder `name` in the temporary root with `photos` in
    // `colour`, `clips` and trip's d.jpg and e.jpg, and starts the window in
    // `theme`, in English, sorted by name; the folder is not opened yet.
    void startOver(ThemeKind theme, LumvexApp::Options o, const QString& name, const QStringList& photos,
                   const QStringList& clips, const QColor& colour)
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::en, QLocale::c());
        folder = root.filePath(name);
        trip = folder + QStringLiteral("/trip");
        QDir().mkpath(trip);
        for (const QString& photo : photos)
            writePhoto(file(photo), colour);
        for (const QString& clip : clips)
            TestSupport::writeFile(file(clip), "not read: the stand-in player plays anything");
        writePhoto(trip + QStringLiteral("/d.jpg"), colour);
        writePhoto(trip + QStringLiteral("/e.jpg"), colour);
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), std::move(o));
        state = app->state();
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
        QApplication::setActiveWindow(window);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Presses a key where the keys are: an open menu, else the focused control.
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                             : QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(k), mods);
    }

    ImageViewerView* viewer() const { return qobject_cast<ImageViewerView*>(window->content()->panes().viewer); }

    // `path` typed in the address bar from the browser (Ctrl+L, Return):
    // whether it shows with its `files` and the view has the keys again.
    bool typeFolder(const QString& path, qsizetype files)
    {
        window->content()->focusBrowser();
        settle();
        key(Qt::Key_L, Qt::ControlModifier);
        settle();
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!field)
            return false;
        field->selectAll();
        QTest::keyClicks(field, path);
        QTest::keyClick(field, Qt::Key_Return);
        return TestSupport::waitUntil([&] {
            return state->currentFolder() == path && !state->isScanning() && state->displayedImages().size() == files
                   && browserKeys() && QApplication::focusWidget() == browserKeys();
        });
    }

    // The grid or the table shown with the keys of the browser.
    QWidget* browserKeys() const
    {
        for (auto* grid : window->findChildren<ThumbnailGridView*>()) {
            if (grid->isVisible())
                return grid;
        }
        for (auto* table : window->findChildren<BrowserTableView*>()) {
            if (table->isVisible())
                return table;
        }
        return nullptr;
    }
};
