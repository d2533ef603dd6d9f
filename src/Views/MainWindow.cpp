/*
 * Builds the main window around an AppState, hands it the services it works with, and mirrors its
 * status message and its current album or folder in the status bar and the title. A show that the
 * program asked for attaches the state to the shared open router, and the destructor detaches it.
 */
#include "Views/MainWindow.h"

#include "App/AppState.h"
#include "App/ExternalOpenRouter.h"
#include "App/SettingsManager.h"
#include "App/UndoManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"
#include "Views/AlertPresenter.h"
#include "Views/SystemPasteboard.h"
#include "Views/WidgetDesktopServices.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_settings(JsonSettingsFormat::open())
    , m_desktop(std::make_unique<WidgetDesktopServices>(this))
    , m_prompts(std::make_unique<AlertPresenter>(this))
    , m_pasteboard(new SystemPasteboard(this))
    , m_undo(new UndoManager(this))
{
    setWindowTitle(QStringLiteral("Lumvex"));
    setMinimumSize(1040, 640);

    // These are plain pointers, so their targets must outlive m_state. It is declared after the
    // unique_ptr members it uses and so is destroyed before them; the pasteboard and undo manager
    // are children of the window and go later still.
    AppState::Dependencies deps;
    deps.settings = m_settings.get();
    deps.settingsManager = &SettingsManager::shared();
    deps.database = &DatabaseManager::shared();
    deps.desktop = m_desktop.get();
    deps.prompts = m_prompts.get();
    deps.pasteboard = m_pasteboard;
    m_state = std::make_unique<AppState>(deps);
    m_state->setUndoManager(m_undo);

    auto* undo = new QAction(Localization::text("撤销"), this);
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, m_undo, &UndoManager::undo);
    auto* redo = new QAction(Localization::text("重做"), this);
    redo->setShortcut(QKeySequence::Redo);
    connect(redo, &QAction::triggered, m_undo, &UndoManager::redo);
    // Added to the window itself, the actions' shortcuts work without a menu.
    addActions({undo, redo});

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    connect(m_state.get(), &AppState::statusMessageChanged, this,
            [this] { m_status->setText(m_state->statusMessage().value_or(QString())); });
    connect(m_state.get(), &AppState::currentFolderChanged, this, &MainWindow::updateTitle);
    connect(m_state.get(), &AppState::currentAlbumChanged, this, &MainWindow::updateTitle);
    updateTitle();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Files opened from outside wait in the router until the window is first
    // shown, then are replayed into the state.
    if (!event->spontaneous())
        ExternalOpenRouter::shared().attach(m_state.get());
}

MainWindow::~MainWindow()
{
    // Runs before the members are destroyed, so the router does not keep a pointer to a dead
    // state.
    ExternalOpenRouter::shared().attach(nullptr);
}

void MainWindow::updateTitle()
{
    // An album takes precedence over a folder when both are set.
    if (const auto& album = m_state->currentAlbum())
        setWindowTitle(album->name);
    else if (const auto& folder = m_state->currentFolder())
        setWindowTitle(*folder);
    else
        setWindowTitle(QStringLiteral("Lumvex"));
}
