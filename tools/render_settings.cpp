// Renders the settings window offscreen for review: top, keyboard and bottom, light
// and dark, each state of the default-viewer section, a long Chinese error,
// the editing note, a language waiting for a relaunch and the export's save
// dialog, and the notice that the archive is written.
//   render_settings [out-folder]   (default: here)
// Everything it touches lives in a temporary home; the desktop's default
// applications are a table.
#include "ToolSupport.h"

#include "App/LumvexApp.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/Settings/DefaultViewerSection.h"
#include "Views/Settings/DiagnosticsCommands.h"
#include "Views/Settings/SettingsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace ToolSupport;

namespace {

// Builds the settings window with a made-up view of the desktop's default applications, drives it
// from state to state and saves each as a PNG. The table is the shared state: main sets it, and
// the section's TableDefaults reads and changes it under the mutex. Each picture follows the same
// path: set the state, let the section finish its work, handle pending events, grab the window.
// Later loops photograph the save dialog and the written notice in the same running app, so what
// one step changes has to be set back before the next.
struct Table {
    QMutex mutex;
    bool installed = true;
    // How many types, counted from the start of imageTypes(), belong to Lumvex; a negative number
    // means no type has a default at all.
    int ours = 0;
    // Empty lets a change succeed; any other text is handed back by makeDefault as its error.
    QString failure;
};

// Each object the factory makes holds the same table, so a change made through one is seen by the
// next. Every method that reads the table takes the lock for itself.
class TableDefaults final : public MimeDefaults {
public:
    explicit TableDefaults(std::shared_ptr<Table> table) : m_table(std::move(table)) {}
    bool isInstalled() override
    {
        QMutexLocker lock(&m_table->mutex);
        return m_table->installed;
    }
    // Compares the type's place in imageTypes() with the count: with ours at 3, places 0, 1 and 2
    // answer lumvex.desktop and place 3 onwards the other viewer.
    std::optional<QString> defaultFor(const QString& type) override
    {
        QMutexLocker lock(&m_table->mutex);
        const int index = int(DefaultViewer::imageTypes().indexOf(type));
        // Without this test a count of -1 would reach the comparison below and name the other
        // viewer instead of no default.
        if (m_table->ours < 0)
            return std::nullopt;
        return index < m_table->ours ? QStringLiteral("lumvex.desktop") : QStringLiteral("org.gnome.eog.desktop");
    }
    std::optional<QString> displayName(const QString&) override { return QStringLiteral("图像查看器"); }
    std::optional<QString> refusalToChange() override { return std::nullopt; }
    // Ignores which type is asked for and only raises the count, so the types become ours in list
    // order: three calls from 0 give 3. A failure leaves the count as it was.
    std::optional<QString> makeDefault(const QString&) override
    {
        QMutexLocker lock(&m_table->mutex);
        if (!m_table->failure.isEmpty())
            return m_table->failure;
        ++m_table->ours;
        return std::nullopt;
    }

private:
    std::shared_ptr<Table> m_table;
};

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the folder is removed only after the stores and the
    // app that use it are gone.
    QTemporaryDir home;
    // QApplication reads the environment while it is constructed, so the temporary desktop has to
    // be set up before it.
    useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = outputFolder(argc, argv);

    ToolSupport::AppStores stores(home);
    SettingsManager& settings = stores.settings;
    // Only Classic has a shell here: the window shows it from the start.
    settings.setThemeKind(ThemeKind::classic);
    auto table = std::make_shared<Table>();
    LumvexApp::Options options = stores.options(home.filePath(QStringLiteral("图片")));
    // The lambda keeps its own share of the table, and main keeps another to change the answers
    // while the window is open.
    options.panes.settingsWindow =
        SettingsWindow::paneFactory([table] { return std::make_unique<TableDefaults>(table); });
    // /bin/true does nothing and exits with success, so starting this path opens no second
    // program.
    options.executable = QStringLiteral("/bin/true");
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    window->commands().trigger(QStringLiteral("edit.settings"));
    settle();
    auto* settingsWindow = qobject_cast<SettingsWindow*>(lumvex.windows().window(QStringLiteral("settings")));
    if (!settingsWindow)
        return 1;
    // Waits for the section's work before handling events, so that its result is on screen when
    // the window is grabbed. A picture that cannot be written is reported and the run goes on.
    auto save = [&](const QString& name) {
        settingsWindow->defaultViewer()->waitForWork();
        settle();
        const QString path = out + QLatin1Char('/') + name;
        if (!settingsWindow->grab().save(path))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    auto scroll = [&](bool bottom) {
        QScrollBar* bar = settingsWindow->scrollArea()->verticalScrollBar();
        bar->setValue(bottom ? bar->maximum() : 0);
        settle();
    };
    // The lock ends before refreshStatus: QMutex is not recursive, and the questions the refresh
    // leads to take the same mutex.
    auto viewerState = [&](bool installed, int ours) {
        {
            QMutexLocker lock(&table->mutex);
            table->installed = installed;
            table->ours = ours;
        }
        settingsWindow->defaultViewer()->refreshStatus();
    };

    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        const QString suffix = mode == AppearanceMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        settings.setAppearanceMode(mode);
        // The light round ends in English, so the dark one has to be put back to the same start.
        settings.setAppLanguage(SettingsManager::AppLanguage::system);
        viewerState(true, 0);
        scroll(false);
        save(QStringLiteral("top-%1.png").arg(suffix));
        // The keyboard section, its notes under the switch.
        for (QCheckBox* box : settingsWindow->findChildren<QCheckBox*>()) {
            // Looked up by its translated text, so it is found in whatever language the window
            // shows. The position is taken within the scrolled content, the scroll bar's own
            // scale, less 60 pixels to leave room above: a box at 700 scrolls to 640, and a
            // negative result is held at the bar's minimum.
            if (box->text() == Localization::text("Meta 组合键等同 Ctrl"))
                settingsWindow->scrollArea()->verticalScrollBar()->setValue(
                    box->mapTo(settingsWindow->scrollArea()->widget(), QPoint()).y() - 60);
        }
        settle();
        save(QStringLiteral("keyboard-%1.png").arg(suffix));
        scroll(true);
        save(QStringLiteral("bottom-%1.png").arg(suffix));
        scroll(false);

        // With the count equal to the list's size, every place in the list lies below it.
        viewerState(true, int(DefaultViewer::imageTypes().size()));
        save(QStringLiteral("viewer-all-%1.png").arg(suffix));
        viewerState(true, 3);
        save(QStringLiteral("viewer-partial-%1.png").arg(suffix));
        viewerState(true, -1);
        save(QStringLiteral("viewer-none-%1.png").arg(suffix));
        viewerState(false, 0);
        save(QStringLiteral("viewer-uninstalled-%1.png").arg(suffix));

        viewerState(true, 0);
        // The refresh has to be over before the failure text changes, as that write takes no lock.
        settingsWindow->defaultViewer()->waitForWork();
        table->failure = QStringLiteral("无法写入 ~/.config/mimeapps.list：磁盘空间不足，或者这个文件所在的文件夹只允许读取，请检查权限后再试一次");
        settingsWindow->defaultViewer()->makeDefault();
        save(QStringLiteral("viewer-error-%1.png").arg(suffix));
        // Cleared only after save has waited for the failing change; earlier, that change could
        // find the text empty and succeed.
        table->failure.clear();
        // A change that succeeds follows the failed one, so the failure is not the section's last
        // result when the editing picture is taken.
        viewerState(true, -1);
        settingsWindow->defaultViewer()->makeDefault();
        settingsWindow->defaultViewer()->waitForWork();

        settings.setAppLanguage(SettingsManager::AppLanguage::en);
        settings.setThemeKind(ThemeKind::clay);
        // Editing is switched on only for this one picture; the flag and the theme go back at
        // once, the language at the top of the next round or after the loop.
        lumvex.state()->setEditingImage(true);
        save(QStringLiteral("editing-relaunch-%1.png").arg(suffix));
        lumvex.state()->setEditingImage(false);
        settings.setThemeKind(ThemeKind::classic);
    }
    settings.setAppLanguage(SettingsManager::AppLanguage::system);

    // The export's save dialog with its message, then cancelled.
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.setAppearanceMode(mode);
        const QString name = mode == AppearanceMode::light ? QStringLiteral("export-dialog-light.png")
                                                           : QStringLiteral("export-dialog-dark.png");
        // Armed before askDestination, which does not return while its dialog is open: the timer
        // fires inside the dialog's own event loop. With no modal window up after 600 ms, nothing
        // is saved.
        QTimer::singleShot(600, &app, [&, name] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                const QString path = out + QLatin1Char('/') + name;
                if (dialog->grab().save(path))
                    std::printf("%s\n", qPrintable(path));
                // Nobody is there to cancel the dialog, so without this askDestination would keep
                // waiting.
                dialog->close();
            }
        });
        DiagnosticsCommands::askDestination(window);
    }
    // The notice once the archive is written, for a path too long for one
    // line, in English and Traditional Chinese.
    const QString longPath = QStringLiteral("/home/someone/Documents/Projects/Lumvex diagnostics for the team/"
                                            "2026-12/Lumvex-Diagnostics-20261214-171258.zip");
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.setAppearanceMode(mode);
        const QString suffix = mode == AppearanceMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const auto& [language, tag] :
             {std::pair{QLocale(QLocale::English), QStringLiteral("en")},
              std::pair{QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
                        QStringLiteral("zh_Hant")}}) {
            // Installed before the notice is built, so that its texts come from this language. Two
            // looks and two languages give four pictures.
            Localization::installCatalog(language);
            // Deleted at the end of each pass although the window is its parent; a QObject leaves
            // its parent when it is destroyed. It is shown rather than executed, so the loop is
            // not held up.
            std::unique_ptr<QMessageBox> notice = DiagnosticsCommands::exportedNotice(longPath, window);
            notice->show();
            settle();
            const QString path = out + QStringLiteral("/exported-notice-%1-%2.png").arg(tag, suffix);
            if (notice->grab().save(path))
                std::printf("%s\n", qPrintable(path));
        }
    }
    // The loop leaves Traditional Chinese installed.
    Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
    lumvex.quit(0);
    return 0;
}
