#include "App/LumvexApp.h"

#include "App/Settings/BuildInfo.h"
#include "App/DesktopServices.h"
#include "App/State/AppState.h"
#include "App/ExternalOpenRouter.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/SettingsManager.h"
#include "App/Theme/ClayFolderPreviews.h"
#include "App/UndoManager.h"
#include "Database/DatabaseManager.h"
#include "Editing/EditSaveRunner.h"
#include "Editing/ReplacementJournal.h"
#include "Models/VideoCompressModel.h"
#include "Platform/GraphicsDriverTrial.h"
#include "Platform/QuitSignals.h"
#include "Platform/SingleInstance.h"
#include "Platform/StaleTemporaries.h"
#include "Platform/TrashPaths.h"
#include "Views/Common/Symbols.h"
#include "Views/MainWindow/Aurora/AuroraShell.h"
#include "Views/MainWindow/Clay/ClayShell.h"
#include "Views/MainWindow/Pop/PopShell.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Services/DiagnosticsCollector.h"
#include "Services/FolderScanner.h"
#include "Services/MpvPlayer.h"
#include "Services/PartialOutputs.h"
#include "Services/ImageSystemActions.h"
#include "Services/ThumbnailCache.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"
#include "Utilities/LogText.h"
#include "Utilities/SystemErrorText.h"
#include "Utilities/VipsRuntime.h"
#include "Editing/ExportLog.h"
#include "Views/BatchProcess/VideoCompressSheet.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Common/AlertPresenter.h"
#include "Views/Common/Appearance.h"
#include "Views/MainWindow/Header/BrowserHeaderView.h"
#include "Views/MainWindow/Info/InfoPanelView.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"
#include "Views/MainWindow/Info/StatusBarView.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"
#include "Views/Common/FocusKeys.h"
#include "Views/Common/MenuEndLanding.h"
#include "Views/Common/UnbuiltWindowQuiet.h"
#include "Views/Common/FormWheelGuard.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/BatchProcess/BatchProcessSheet.h"
#include "Views/Settings/DiagnosticsCommands.h"
#include "Views/Settings/SettingsWindow.h"
#include "App/Settings/InterfaceLanguage.h"
#include "App/Settings/RelaunchArguments.h"
#include "App/Settings/SettingsRules.h"
#include "Views/Compare/CompareView.h"
#include "Views/Editor/WatermarkEditorWindow.h"
#include "Views/Slideshow/SlideshowController.h"
#include "Views/Common/SystemPasteboard.h"
#include "Views/Common/WidgetDesktopServices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <vips/vips.h>

namespace {

constexpr int kRetryMilliseconds = 50;
// The menu's Quit.
constexpr QKeyCombination kQuitKeys(Qt::ControlModifier, Qt::Key_Q);
// How long the first paint may wait for the first frame of a video opened
// alone; a slower file shows its name until the frame is read.
constexpr std::chrono::milliseconds kVideoAheadBudget{200};
// After the first paint: the folder's first screen of thumbnails goes first.
constexpr int kPlayerLibraryDelay = 1500;
bool s_relaunchRequested = false;
const QString kMainKey = QStringLiteral("main");

// Nanoseconds of CLOCK_MONOTONIC, comparable across processes.
long long monotonicNanoseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The folders only this application writes its temporaries into, besides
// the ones the user browses (those are swept when they are listed).
QStringList ownFolders()
{
    return {ThumbnailCache::defaultCacheDirectory(), QFileInfo(JsonSettingsFormat::defaultFilePath()).absolutePath(),
            QFileInfo(DatabaseManager::defaultPath()).absolutePath(),
            TrashPaths::defaultHomeTrash() + QStringLiteral("/files")};
}

} // namespace

LumvexApp::LumvexApp(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (m_options.defaults) {
        m_defaults = m_options.defaults;
    } else {
        m_ownDefaults = JsonSettingsFormat::open();
        m_defaults = m_ownDefaults.get();
    }
    m_settings = m_options.settings ? m_options.settings : &SettingsManager::shared();
    m_database = m_options.database ? m_options.database : &DatabaseManager::shared();
    m_layout = m_options.layout ? m_options.layout : &MainWindowLayout::shared();
    m_undo = new UndoManager(this);
    m_editSaves = std::make_unique<EditSaveRunner>();
    m_exportLog = std::make_unique<ExportLog>([database = m_database]() -> DatabaseManager& { return *database; });
    m_viewerImages = std::make_unique<ViewerImageLoader>();
    if (m_options.slideshowLauncher) {
        m_slideshow = m_options.slideshowLauncher;
    } else {
        m_ownSlideshow = std::make_unique<SlideshowController>([this]() -> QWidget* { return mainWindow(); });
        m_slideshow = m_ownSlideshow.get();
    }
    if (m_options.handleSignals) {
        QuitSignals::setReceiver(this, [this](int) { quit(0); });
        // A quit that cannot finish still leaves the settings the saver
        // was handed on disk.
        QuitSignals::setLastSave([] { JsonSettingsFormat::waitForSaves(std::chrono::milliseconds(300)); });
    }
    m_keyGuard = new TextFieldKeyGuard(this);
    qApp->installEventFilter(m_keyGuard);
    m_wheelGuard = new FormWheelGuard(this);
    qApp->installEventFilter(m_wheelGuard);
    qApp->installEventFilter(new FocusKeys(this));
    qApp->installEventFilter(new MenuEndLanding(this));
    qApp->installEventFilter(this);
    UnbuiltWindowQuiet::install();
    DiagnosticsCommands::Environment diagnostics;
    diagnostics.reveal = [this](const QString& path, const std::function<void()>& whenNothingOpened) {
        DesktopServices* desktop = m_options.desktop ? m_options.desktop : m_ownDesktop.get();
        if (desktop)
            desktop->revealInFileManager({path}, whenNothingOpened);
        else
            whenNothingOpened();
    };
    diagnostics.feedbackAddress = m_options.feedbackAddress;
    diagnostics.homePage = m_options.homePage;
    m_diagnostics = std::make_unique<DiagnosticsCommands>(diagnostics);
}

LumvexApp::~LumvexApp()
{
    UnbuiltWindowQuiet::uninstall();
    if (m_options.handleSignals)
        QuitSignals::setReceiver(nullptr, nullptr);
    if (!m_quitDone) {
        // Never inside a nested loop here: finish the quit at once.
        m_quitRequested = true;
        m_quitDone = true;
        m_slideshow->stop();
        m_windows.closeAll();
        stopPaneWork();
        if (m_state)
            m_state->shutdown();
        QThreadPool::globalInstance()->waitForDone();
        JsonSettingsFormat::waitForSaves();
    }
    m_diagnostics.reset();
    m_exportLog->waitForDone();
    ExternalOpenRouter::shared().attach(nullptr);
    m_state.reset();
}

ShellPanes LumvexApp::classicPanes()
{
    ShellPanes panes;
    panes.header = BrowserHeaderView::paneFactory();
    panes.browser = [](const PaneContext& c) -> QWidget* {
        auto* browser = new BrowserCoreView(c.state, c.layout, c.state.userDefaults(), 0);
        if (c.panes)
            browser->setFeatures(c.panes->features());
        return browser;
    };
    panes.viewModes.grid = true;
    panes.viewModes.list = true;
    panes.viewModes.details = true;
    panes.sidebar = [](const PaneContext& c) -> QWidget* {
        return new SidebarView(c.state, SidebarStyle::classic, c.settings ? *c.settings : SettingsManager::shared());
    };
    panes.infoPanel = [](const PaneContext& c) -> QWidget* { return new InfoPanelView(c.state); };
    panes.statusBar = [](const PaneContext& c) -> QWidget* { return new StatusBarView(c.state); };
    panes.viewer = ImageViewerView::paneFactory();
    panes.compare = CompareView::paneFactory();
    panes.editModes = true;
    panes.batchSheet = BatchProcessSheet::paneFactory();
    panes.videoCompressSheet = [](const PaneContext& c) -> QDialog* {
        const QStringList paths = c.state.videoCompressSheetPaths();
        if (paths.isEmpty())
            return nullptr;
        AppState* state = &c.state;
        auto* model = new VideoCompressModel(paths, state->userDefaults());
        model->onFinished = [state] { state->reload(); };
        return new VideoCompressSheet(
            model,
            [state](const QStringList& outputs, const std::function<void()>& whenNothingOpened) {
                state->revealFiles(outputs, whenNothingOpened);
            },
            c.window);
    };
    return panes;
}

std::map<ThemeKind, ContentView::ShellMaker> LumvexApp::themeShells()
{
    return {{ThemeKind::aurora, AuroraShell::maker()}, {ThemeKind::clay, ClayShell::maker()},
            {ThemeKind::pop, PopShell::maker()}};
}

int LumvexApp::run(const QStringList& files)
{
    QApplication::setApplicationName(QStringLiteral("Lumvex"));
    QApplication::setOrganizationName(QStringLiteral("Lumvex"));

    Options options;
    // Files and folders given on the command line (a desktop entry's %F).
    options.paths = ExternalOpenRouter::pathsFromArguments(files, QDir::currentPath());
    options.handleSignals = true;
    options.instanceName = SingleInstance::defaultServerName();
    options.panes = classicPanes();
    options.panes.watermarkEditor = WatermarkEditorWindow::paneFactory();
    options.panes.settingsWindow = SettingsWindow::paneFactory();
    options.shells = themeShells();
    options.executable = QString::fromStdString(RelaunchArguments::executablePath());

    // libvips sets up its globals (and glib's) on first use; doing it here,
    // before any thread exists, keeps that away from threads reading the
    // environment.
    if (!VipsRuntime::ensureInitialized())
        return 1;
    int status = 0;
    {
        LumvexApp app(std::move(options));
        if (!app.claimInstance())
            return 0;
        Appearance::install(*app.m_settings);
        // Our texts, Qt's own, file types, numbers and dates in the
        // interface's language.
        const QLocale interface = InterfaceLanguage::apply(app.m_settings->launchLanguage());
        QFont font(InterfaceLanguage::fontFamily(interface));
        font.setPixelSize(13);
        QApplication::setFont(font);

        MainWindow* window = app.showMainWindow();
        // What a killed thumbnail write or Trash backup left, and the crash
        // reports to store, once the window is on screen: neither keeps the
        // first frame waiting. The sweep is joined at quit with the other
        // pool work, the collector by main().
        QObject::connect(window, &MainWindow::firstPainted, &app, [] {
            QThreadPool::globalInstance()->start([] {
                // Before the sweep: a replacement's record names its files.
                if (const int taken = ReplacementJournal::reconcile())
                    qInfo().noquote() << QStringLiteral("Lumvex: stopped replacements settled, %1 out of the Trash")
                                             .arg(LogText::count(taken, "original never replaced taken",
                                                                 "originals never replaced taken"));
                StaleTemporaries::sweep(ownFolders(), FolderScanner::currentTime());
            });
            DiagnosticsCollector::shared().start();
            // The video player's library (some eighty libraries) opens on its
            // own thread a moment later, when the folder has been listed, so
            // the first video does not wait for it; so does the graphics
            // driver's trial, which the first video's OpenGL context awaits.
            QTimer::singleShot(kPlayerLibraryDelay, qApp, [] {
                MpvPlayer::loadLibraryAhead();
                if (VideoPlayerView::usesOpenGL())
                    GraphicsDriverTrial::shared().start();
            });
        });
        if (qEnvironmentVariableIntValue("LUMVEX_REPORT_FIRST_PAINT") == 1) {
            QObject::connect(window, &MainWindow::firstPainted, &app, [&app] {
                std::printf("first-paint %lld\n", monotonicNanoseconds());
                std::fflush(stdout);
                // After the last folder's listing has started: the quit
                // measured is one that interrupts it.
                QTimer::singleShot(0, &app, [&app] { app.quit(0); });
            });
        }
        connect(&app, &LumvexApp::quitFinished, &app, [&status](int code) { status = code; });
        const int loop = QApplication::exec();
        if (!app.hasQuit())
            app.quit(loop);
    }
    // Every worker has been joined: the libraries may go, unless a decode
    // given up on (a file on a dead mount) may still come back into libvips;
    // the process ends anyway.
    if (DetachedCall::stuck() == 0)
        vips_shutdown();
    return status;
}

bool LumvexApp::claimInstance()
{
    if (m_options.instanceName.isEmpty())
        return true;
    m_instance = std::make_unique<SingleInstance>(m_options.instanceName);
    if (!m_instance->listen() && SingleInstance::sendToRunning(m_instance->serverName(), m_options.paths))
        return false;
    connect(m_instance.get(), &SingleInstance::pathsReceived, this, &LumvexApp::openPaths);
    return true;
}

AppState& LumvexApp::ensureState()
{
    if (m_state)
        return *m_state;
    AppState::Dependencies deps;
    deps.settings = m_defaults;
    deps.settingsManager = m_settings;
    deps.database = m_database;
    if (m_options.desktop) {
        deps.desktop = m_options.desktop;
    } else {
        m_ownDesktop = std::make_unique<WidgetDesktopServices>();
        deps.desktop = m_ownDesktop.get();
    }
    if (m_options.prompts) {
        deps.prompts = m_options.prompts;
    } else {
        if (!m_ownPrompts)
            m_ownPrompts = std::make_unique<AlertPresenter>();
        deps.prompts = m_ownPrompts.get();
    }
    m_pasteboard = m_options.pasteboard ? m_options.pasteboard : new SystemPasteboard(this);
    deps.pasteboard = m_pasteboard;
    deps.slideshowLauncher = m_slideshow;
    deps.picturesFolder = m_options.picturesFolder;
    // The last folder is listed after the first paint (see showMainWindow).
    deps.restoreLastFolder = false;
    deps.imagePrinter = [this](const QString& path) {
        return ImageSystemActions::printImage(path, mainWindow());
    };
    m_state = std::make_unique<AppState>(deps);
    m_state->setUndoManager(m_undo);
    return *m_state;
}

MainWindow* LumvexApp::mainWindow() const
{
    return qobject_cast<MainWindow*>(m_windows.window(kMainKey));
}

MainWindow* LumvexApp::showMainWindow()
{
    // Every window of the application carries its icon (the desktop has
    // none for it until it is installed).
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(Symbols::appIcon());
    if (!m_options.paths.isEmpty() && !mainWindow()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize pixels = screen ? screen->size() * screen->devicePixelRatio() : QSize(1920, 1080);
        ExternalOpenRouter::readVideoAhead(m_options.paths, std::max(pixels.width(), pixels.height()),
                                           kVideoAheadBudget);
    }
    QWidget* made = m_windows.open(kMainKey, [this]() -> QWidget* {
        AppState& state = ensureState();
        // The folder given, or the one the start reopens, and a video opened
        // alone are on screen from the first paint on.
        if (!m_options.paths.isEmpty())
            state.showFolderAhead(m_options.paths);
        else if (m_options.restoreLastFolder)
            state.showLastFolderAhead();
        state.showVideoAhead(m_options.paths);
        ContentView::Environment content{state,
                                         *m_layout,
                                         *m_settings,
                                         m_options.panes,
                                         m_options.shells,
                                         [this](const QString& path) { openWatermarkEditor(path); },
                                         m_options.beep,
                                         m_editSaves.get(),
                                         m_viewerImages.get(),
                                         &editPrompts(),
                                         m_exportLog.get()};
        MenuCommands::Features features = m_options.panes.features();
        features.slideshow = m_slideshow != nullptr;
        MenuCommands::Hooks hooks;
        hooks.quit = [this] { requestQuit(); };
        if (m_options.panes.settingsWindow)
            hooks.openSettings = [this] { openSettingsWindow(); };
        hooks.showAbout = [this] { showAbout(); };
        features.diagnostics = true;
        hooks.exportDiagnostics = [this] { m_diagnostics->exportInteractively(mainWindow()); };
        if (m_diagnostics->canSendFeedback())
            hooks.sendFeedback = [this] { m_diagnostics->sendFeedback(mainWindow()); };
        if (!m_options.executable.isEmpty()) {
            hooks.relaunch = [this] { relaunch(); };
            hooks.relaunchRefusal = [this] { return relaunchRefusal(); };
        }
        hooks.textFieldCanEdit = &TextFieldKeyGuard::canEdit;
        hooks.textFieldEdit = &TextFieldKeyGuard::edit;
        auto* window = new MainWindow(MainWindow::Environment{content, features, hooks, [this] { requestQuit(); }});
        if (m_ownPrompts)
            m_ownPrompts->setParentWindow(window);
        connect(window, &MainWindow::firstShown, this, [this] {
            // Files opened from outside wait in the router until the window
            // is shown, then are replayed into the state.
            ExternalOpenRouter::shared().attach(m_state.get());
            showStartupNotices();
        });
        connect(window, &MainWindow::firstPainted, this, [this] {
            // Files opened from outside have chosen the folder by now.
            QTimer::singleShot(0, this, [this] {
                if (m_state && m_options.restoreLastFolder && !m_quitRequested)
                    m_state->reopenLastFolder();
            });
        });
        return window;
    });
    if (!m_options.paths.isEmpty()) {
        ExternalOpenRouter::shared().open(m_options.paths);
        m_options.paths.clear();
    }
    return qobject_cast<MainWindow*>(made);
}

void LumvexApp::openPaths(const QStringList& paths)
{
    if (m_quitRequested)
        return;
    // A question is open: the paths wait until it is answered.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kRetryMilliseconds * 2, this, [this, paths] { openPaths(paths); });
        return;
    }
    if (MainWindow* window = mainWindow()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (paths.isEmpty())
        return;
    // Handed over before the window has shown anything: its folder shows at once.
    if (m_state)
        m_state->showFolderAhead(paths);
    ExternalOpenRouter::shared().open(paths);
}

void LumvexApp::showStartupNotices()
{
    if (m_noticesShown || !m_state || m_quitRequested)
        return;
    m_noticesShown = true;
    QStringList notices = m_state->startupNotices();
    if (!m_database->isOnDisk())
        notices << Localization::format("无法打开资料库 %@。这次新建的相册和加入相册的照片只保存在内存里，退出 Lumvex 后会丢失。",
                                        DatabaseManager::defaultPath());
    if (notices.isEmpty())
        return;
    m_state->clearStartupNotices();
    // After the window's first turn, so the warning opens over a drawn window.
    QTimer::singleShot(0, this, [this, notices] {
        if (!m_state || m_quitRequested)
            return;
        AppPrompts* prompts = m_options.prompts ? m_options.prompts : m_ownPrompts.get();
        prompts->showWarning(Localization::text("Lumvex 启动时发现问题"), notices.join(QStringLiteral("\n\n")));
    });
}

QWidget* LumvexApp::openWatermarkEditor(const QString& imagePath)
{
    if (!m_options.panes.watermarkEditor || !m_state)
        return nullptr;
    return m_windows.open(WindowRegistry::watermarkEditorKey(imagePath), [this, imagePath]() -> QWidget* {
        PaneContext context{*m_state, *m_layout, nullptr};
        context.editSaves = m_editSaves.get();
        context.viewerImages = m_viewerImages.get();
        context.editPrompts = &editPrompts();
        context.exportLog = m_exportLog.get();
        QWidget* window = m_options.panes.watermarkEditor(context, imagePath);
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

QWidget* LumvexApp::openSettingsWindow()
{
    if (!m_options.panes.settingsWindow)
        return nullptr;
    AppState& state = ensureState();
    return m_windows.open(QStringLiteral("settings"), [this, &state]() -> QWidget* {
        PaneContext context{state, *m_layout, nullptr, m_settings};
        context.builtThemes = builtThemes();
        if (!m_options.executable.isEmpty()) {
            context.relaunch = [this] { relaunch(); };
            context.relaunchRefusal = [this] { return relaunchRefusal(); };
        }
        context.editSaves = m_editSaves.get();
        context.viewerImages = m_viewerImages.get();
        context.editPrompts = &editPrompts();
        context.exportLog = m_exportLog.get();
        QWidget* window = m_options.panes.settingsWindow(context);
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

QSet<ThemeKind> LumvexApp::builtThemes() const
{
    QSet<ThemeKind> built{ThemeKind::classic};
    for (const auto& [kind, maker] : m_options.shells) {
        if (maker)
            built.insert(kind);
    }
    return built;
}

QString LumvexApp::relaunchRefusal() const
{
    SettingsRules::RelaunchBlockers blockers;
    if (m_state) {
        blockers.blocksThemeSwitch = m_state->blocksThemeSwitch();
        blockers.isTransferring = m_state->isTransferring();
        blockers.isSwappingBatch = m_state->isSwappingBatch();
    }
    for (const QString& key : m_windows.keys()) {
        if (key.startsWith(QStringLiteral("watermarkEditor:")))
            blockers.watermarkEditorOpen = true;
    }
    return SettingsRules::relaunchToolTip(blockers);
}

bool LumvexApp::relaunchRequested()
{
    return s_relaunchRequested;
}

void LumvexApp::relaunch()
{
    const auto beep = [this] { m_options.beep ? m_options.beep() : QApplication::beep(); };
    if (m_quitRequested || !relaunchRefusal().isEmpty() || m_options.executable.isEmpty()
        || !QFileInfo(m_options.executable).isExecutable()) {
        beep();
        return;
    }
    // A language the file does not hold would come back unchanged.
    JsonSettingsFormat::waitForSaves();
    QString reason;
    int error = 0;
    const std::optional<SettingsManager::AppLanguage> stored =
        SettingsManager::languageInFile(m_settings->filePath(), &error);
    if (!stored) {
        // No file yet holds the system language: nothing was ever stored.
        if (!(error == ENOENT && m_settings->appLanguage() == SettingsManager::AppLanguage::system))
            reason = error == EINVAL ? Localization::text("设置文件无法读取") : SystemErrorText::of(error);
    } else if (*stored != m_settings->appLanguage()) {
        reason = Localization::text("设置文件里还是原来的语言");
    }
    if (!reason.isEmpty()) {
        AppPrompts* prompts = m_options.prompts ? m_options.prompts : m_ownPrompts.get();
        if (!prompts) {
            m_ownPrompts = std::make_unique<AlertPresenter>();
            prompts = m_ownPrompts.get();
        }
        prompts->showWarning(Localization::format("没能保存界面语言设置：%@", reason), {});
        return;
    }
    s_relaunchRequested = true;
    quitLater(0);
}

void LumvexApp::showAbout()
{
    const QString title = Localization::text("关于 Lumvex");
    QMessageBox box(mainWindow());
    box.setWindowTitle(title);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        box.setIconPixmap(icon.pixmap(64, 64));
    box.setText(QStringLiteral("Lumvex %1").arg(BuildInfo::appVersion()));
    box.setInformativeText(Localization::text("浏览、查看和简单编辑图片与视频"));
    box.setStandardButtons(QMessageBox::Ok);
    // Wide enough for the whole title beside the window manager's buttons.
    AlertPresenter::fit(box);
    box.exec();
}

void LumvexApp::stopPaneWork()
{
    // After the windows (a closing view may still ask for work), before the
    // state stops and long before libvips shuts down (run()).
    m_viewerImages->shutdown();
    m_editSaves->shutdown();
    // A save that ended logs on the log's own thread; the database closes after.
    m_exportLog->waitForDone();
}

EditPrompts& LumvexApp::editPrompts()
{
    if (m_options.editPrompts)
        return *m_options.editPrompts;
    if (!m_ownPrompts)
        m_ownPrompts = std::make_unique<AlertPresenter>();
    return *m_ownPrompts;
}

bool LumvexApp::eventFilter(QObject* watched, QEvent* event)
{
    // A sheet over the main window (the batch's progress) or a question
    // holds the main window's shortcuts: Ctrl+Q would do nothing there.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    QWidget* modal = QApplication::activeModalWidget();
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    if (!modal || static_cast<QWidget*>(watched)->window() != modal || pressed != kQuitKeys
        || !mainWindow() || m_quitRequested)
        return QObject::eventFilter(watched, event);
    key->accept();
    // Asked after the key, outside its delivery; never twice at once.
    if (!key->isAutoRepeat() && !m_askingToQuit)
        QTimer::singleShot(0, this, [this] { requestQuit(); });
    return true;
}

bool LumvexApp::isChangingFiles() const
{
    if (m_state && (m_state->isTransferring() || m_state->isSwappingBatch()))
        return true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* sheet = qobject_cast<BatchProcessSheet*>(window); sheet && sheet->model().isRunning())
            return true;
    }
    return false;
}

bool LumvexApp::stopBatchRuns()
{
    bool running = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* sheet = qobject_cast<BatchProcessSheet*>(window);
        if (!sheet || !sheet->model().isRunning())
            continue;
        // As the sheet's "取消": what is under way finishes and is recorded,
        // and the sheet says it is stopping.
        sheet->model().cancel();
        running = true;
    }
    return running;
}

void LumvexApp::requestQuit()
{
    if (m_quitDone || m_quitRequested || m_askingToQuit)
        return;
    const bool changingFiles = isChangingFiles();
    // A save the quit would cancel is asked about as a batch is: most end
    // within a second, but a video's export runs for minutes.
    if (changingFiles || m_editSaves->isBusy()) {
        AppPrompts* prompts = m_options.prompts ? m_options.prompts : m_ownPrompts.get();
        if (!prompts) {
            m_ownPrompts = std::make_unique<AlertPresenter>();
            prompts = m_ownPrompts.get();
        }
        m_askingToQuit = true;
        // The window the keys were in: a batch's sheet, say, over the main
        // window it blocks.
        const QPointer<QWidget> had = QApplication::activeWindow();
        const bool stop = prompts->confirm(
            Localization::text("要停止正在进行的工作并退出吗？"),
            changingFiles
                ? Localization::text("正在批处理、拷贝或移动文件。Lumvex 会等正在处理的这一项完成后再停止并退出，已经完成的都会保留。")
                : Localization::text("正在保存编辑。停止并退出会放弃这次保存，原文件保持原样。"),
            Localization::text("停止并退出"));
        m_askingToQuit = false;
        // The window manager hands the focus to the question's parent, the
        // main window, where a sheet over it would leave every key unheard:
        // it goes back where it was, kept working or stopping (a batch's
        // sheet stays while its run stops).
        if (!m_quitRequested && had && had->isVisible() && had != QApplication::activeWindow())
            had->activateWindow();
        // Kept working; or a signal's quit came meanwhile and goes on.
        if (!stop || m_quitRequested)
            return;
    }
    quitLater(0);
}

void LumvexApp::quitLater(int exitCode)
{
    m_closeLater = true;
    quit(exitCode);
}

void LumvexApp::quit(int exitCode)
{
    if (m_quitDone)
        return;
    // From here the process ends once the work it waits for makes no step
    // for a few seconds, whatever holds it.
    if (m_options.handleSignals && !m_quitRequested)
        QuitSignals::quitBegan();
    m_quitRequested = true;
    // A batch run stops after the images under way, waited for here while
    // its sheet says so: answering its sheet as cancel would cut them off.
    if (stopBatchRuns()) {
        QTimer::singleShot(kRetryMilliseconds, this, [this, exitCode] { quit(exitCode); });
        return;
    }
    // An open question is answered as cancel; the rest of the quit waits
    // until its nested event loop has returned to the main one.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(kRetryMilliseconds, this, [this, exitCode] { quit(exitCode); });
        return;
    }
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(kRetryMilliseconds, this, [this, exitCode] { quit(exitCode); });
        return;
    }
    // Asked from a window's menu, key or button: the windows go in a later
    // turn, never under the call that asked (its window would be deleted
    // while its code still runs).
    if (std::exchange(m_closeLater, false)) {
        QTimer::singleShot(0, this, [this, exitCode] { quit(exitCode); });
        return;
    }
    m_quitDone = true;
    // Reads stuck on a dead mount are left to their threads: no pool joined
    // below waits for one.
    DetachedCall::abandonAll();
    // A running slideshow hides its window and gives the cursor back first.
    m_slideshow->stop();
    // Where the window was left comes back at the next start.
    if (MainWindow* window = mainWindow())
        window->rememberFrame();
    // Views go before the state they show.
    ExternalOpenRouter::shared().attach(nullptr);
    m_windows.closeAll();
    stopPaneWork();
    // Compressions were cancelled and joined with their sheets; whatever
    // one could not remove goes now.
    PartialOutputs::shared().removeAllFiles();
    // An export still writing its archive is cancelled and joined.
    m_diagnostics->shutdown();
    if (m_state)
        m_state->shutdown();
    ClayFolderPreviews::shared().shutdown();
    ThumbnailCache::stopShared();
    // The folder scan runs on the shared pool.
    QThreadPool::globalInstance()->waitForDone();
    // Settings the closing windows and the state saved are on disk.
    JsonSettingsFormat::waitForSaves();
    if (m_options.handleSignals)
        QuitSignals::quitSaved(exitCode);
    m_instance.reset();
    QCoreApplication::exit(exitCode);
    Q_EMIT quitFinished(exitCode);
}
