#include "Views/MainWindow/Shell/ContentView.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/SettingsManager.h"
#include "Views/Common/FocusLanding.h"
#include "Views/MainWindow/Info/ThemeInfoPanel.h"
#include "Views/MainWindow/Shell/ClassicShell.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kModalRetryMilliseconds = 100;
// Turns of the event loop the shell may take to hide a closed pane.
constexpr int kFocusReturnAttempts = 8;
}

ContentView::ContentView(Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_env(std::move(environment))
{
    if (!m_env.beep)
        m_env.beep = [] { QApplication::beep(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_holder = new QWidget(this);
    m_holder->setObjectName(QStringLiteral("paneHolder"));
    m_holder->hide();
    // The panes are made in the look of the first shell.
    LumvexTheme::setActiveKind(builtTheme(m_env.settings.themeKind()));
    buildPanes();
    rebuild(m_env.settings.themeKind());
    watchRequests();
    connect(&AppNotifications::instance(), &AppNotifications::reopenMainWindow, this,
            &ContentView::reopenWithSelectedTheme);
}

ContentView::~ContentView() = default;

PaneContext ContentView::paneContext() const
{
    QSet<ThemeKind> built{ThemeKind::classic};
    for (const auto& [kind, maker] : m_env.shells) {
        if (maker)
            built.insert(kind);
    }
    return PaneContext{m_env.state,     m_env.layout,       window(),      &m_env.settings,
                       &m_env.panes,    built,              m_env.editSaves, m_env.viewerImages,
                       m_env.editPrompts, m_env.exportLog};
}

void ContentView::buildPanes()
{
    const PaneContext context = paneContext();
    // Until a shell places them the panes wait on the hidden holder.
    auto make = [&](const ShellPanes::PaneFactory& factory) -> QPointer<QWidget> {
        if (!factory)
            return nullptr;
        QWidget* pane = factory(context);
        if (pane)
            pane->setParent(m_holder);
        return pane;
    };
    m_panes.header = make(m_env.panes.header);
    m_panes.sidebar = make(m_env.panes.sidebar);
    m_panes.browser = make(m_env.panes.browser);
    m_panes.infoPanel = make(m_env.panes.infoPanel);
    m_panes.statusBar = make(m_env.panes.statusBar);
    m_panes.viewer = make(m_env.panes.viewer);
    m_panes.compare = make(m_env.panes.compare);
}

ThemeKind ContentView::builtTheme(ThemeKind kind) const
{
    return m_env.shells.count(kind) ? kind : ThemeKind::classic;
}

ThemeKind ContentView::shownTheme() const
{
    return m_shell ? m_shell->kind() : ThemeKind::classic;
}

void ContentView::rebuild(ThemeKind kind)
{
    const ThemeKind theme = builtTheme(kind);
    // Tokens resolve for the new shell from its first paint on.
    LumvexTheme::setActiveKind(theme);
    // The old shell goes out of sight first: a new shell that changes the
    // window's frame hides and shows every shown widget of the window, and
    // the panes need not go through that before they move. Nothing paints
    // before the new shell shows.
    const QPointer<QWidget> focus = window()->focusWidget();
    if (m_shell)
        m_shell->hide();
    ThemeShell* next = nullptr;
    if (const auto it = m_env.shells.find(theme); it != m_env.shells.end() && it->second)
        next = it->second(paneContext(), this);
    if (!next)
        next = new ClassicShell(m_env.state, m_env.layout, this);
    next->adopt(m_panes);
    QPointer<ThemeShell> old = m_shell;
    m_shell = next;
    layout()->addWidget(next);
    if (old) {
        // The panes the new shell left out (Classic's header, information
        // panel and status bar under a themed shell) would go with the old
        // shell: they wait on the holder for a shell that shows them.
        for (QWidget* pane : {m_panes.header.data(), m_panes.sidebar.data(), m_panes.browser.data(),
                              m_panes.infoPanel.data(), m_panes.statusBar.data(), m_panes.viewer.data(),
                              m_panes.compare.data()}) {
            if (pane && old->isAncestorOf(pane))
                pane->setParent(m_holder);
        }
        keepInfoPanel(old);
        // Deleted later: a handler of the old shell may be on the stack.
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    next->show();
    // The focus stays where it was when it went out of sight with the old
    // shell (the browser, a field of a pane).
    if (focus && focus != window()->focusWidget() && focus->isVisible() && isAncestorOf(focus))
        focus->setFocus(Qt::OtherFocusReason);
    m_env.layout.setShownTheme(theme);
}

ThemeInfoPanel* ContentView::takeInfoPanel(ThemeShell* shell, const QMetaObject& type)
{
    auto* content = qobject_cast<ContentView*>(shell->parentWidget());
    if (!content)
        return nullptr;
    const QPointer<ThemeInfoPanel> kept = content->m_keptPanels.take(QByteArray(type.className()));
    if (!kept)
        return nullptr;
    kept->setParent(shell);
    kept->setParked(false);
    return kept;
}

void ContentView::keepInfoPanel(ThemeShell* old)
{
    // A themed shell makes its information panel as its own child.
    auto* panel = old->findChild<ThemeInfoPanel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!panel)
        return;
    panel->setParked(true);
    panel->setParent(m_holder);
    QPointer<ThemeInfoPanel>& slot = m_keptPanels[QByteArray(panel->metaObject()->className())];
    // One per class: an older one (parked by a rebuild in the same theme) goes.
    if (slot && slot != panel)
        slot->deleteLater();
    slot = panel;
}

void ContentView::focusBrowser()
{
    if (m_panes.browser)
        FocusLanding::land(m_panes.browser, Qt::OtherFocusReason);
}

void ContentView::focusFirstShown()
{
    if (m_layer != 1 || !focusContent())
        focusBrowser();
}

bool ContentView::giveFocusBack(const QWidget* inside)
{
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* content = qobject_cast<ContentView*>(const_cast<QWidget*>(w)))
            return content->giveFocusBack();
    }
    return false;
}

bool ContentView::focusContent(const QWidget* inside)
{
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* content = qobject_cast<ContentView*>(const_cast<QWidget*>(w)))
            return content->focusContent();
    }
    return false;
}

bool ContentView::holdKeysWhileHiding(const QWidget* inside)
{
    const QPointer<QWidget> window = inside ? inside->window() : nullptr;
    // Landed in the content now shown (the comparison just opened, say), not
    // on the window's first control: the content view lies below the window.
    return FocusReturn::holdWhileHiding(window, [window] {
        ContentView* content = window ? window->findChild<ContentView*>() : nullptr;
        return content && content->focusContent();
    });
}

bool ContentView::focusContent()
{
    QWidget* pane = m_layer == 2 ? m_panes.compare.data() : m_layer == 1 ? m_panes.viewer.data() : m_panes.browser.data();
    QWidget* target = FocusReturn::canTake(pane) ? pane : FocusReturn::firstStop(pane);
    if (!target)
        return false;
    FocusReturn::focus(target);
    return true;
}

int ContentView::contentLayer() const
{
    if (m_env.state.compareImages() && m_panes.compare)
        return 2;
    return m_env.state.viewerImage() && m_panes.viewer ? 1 : 0;
}

void ContentView::followContentLayer()
{
    // Noted as the state changes, before the shell hides anything: the
    // control the person opened it from still has the keys.
    const int layer = contentLayer();
    if (layer > m_layer) {
        for (int covered = m_layer; covered < layer; ++covered)
            m_focusBefore[covered].remember(window()->focusWidget(), window());
    }
    const bool closed = layer < m_layer;
    m_layer = layer;
    if (closed)
        queueFocusReturn(kFocusReturnAttempts);
}

void ContentView::queueFocusReturn(int attempts)
{
    QTimer::singleShot(0, this, [this, attempts] {
        // The shell shows the panes in a turn of its own.
        const bool covered = (m_layer < 2 && m_panes.compare && m_panes.compare->isVisible())
                             || (m_layer < 1 && m_panes.viewer && m_panes.viewer->isVisible());
        if (covered && attempts > 0)
            queueFocusReturn(attempts - 1);
        else
            giveFocusBack();
    });
}

bool ContentView::giveFocusBack()
{
    if (m_layer == 2) {
        // The comparison's first control; the keys stay inside it.
        QWidget* stop = FocusReturn::firstStop(m_panes.compare);
        if (!stop)
            return false;
        if (!m_panes.compare->isAncestorOf(QApplication::focusWidget()))
            FocusReturn::focus(stop);
        return true;
    }
    QWidget* pane = m_layer == 1 ? m_panes.viewer.data() : m_panes.browser.data();
    return m_focusBefore[m_layer].give(window(), FocusReturn::canTake(pane) ? pane : FocusReturn::firstStop(pane));
}

bool ContentView::focusBrowser(const QWidget* inside)
{
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* content = qobject_cast<ContentView*>(const_cast<QWidget*>(w))) {
            content->focusBrowser();
            return true;
        }
    }
    return false;
}

void ContentView::reopenWithSelectedTheme()
{
    m_reopenPending = false;
    const ThemeKind saved = m_env.settings.themeKind();
    const ThemeKind from = shownTheme();
    if (builtTheme(saved) == from)
        return;
    if (m_env.state.blocksThemeSwitch()) {
        m_env.beep();
        return;
    }
    // An application-modal question may be running a nested loop over
    // widgets of this shell: wait for it.
    if (QApplication::activeModalWidget()) {
        m_reopenPending = true;
        QTimer::singleShot(kModalRetryMilliseconds, this, [this] {
            if (m_reopenPending)
                reopenWithSelectedTheme();
        });
        return;
    }
    qInfo().noquote() << QStringLiteral("Lumvex theme: %1 → %2 (main window rebuilt)").arg(rawValue(from), rawValue(saved));
    rebuild(saved);
    AppNotifications::instance().post(AppNotifications::themeDidChangeName);
}

// ---------------------------------------------------------------------------
// Sheets and windows the state asks for

void ContentView::watchRequests()
{
    AppState& s = m_env.state;
    for (auto signal : {&AppState::viewerImageChanged, &AppState::compareImagesChanged,
                        &AppState::isBatchSheetPresentedChanged, &AppState::isVideoCompressSheetPresentedChanged,
                        &AppState::watermarkEditorRequestChanged})
        connect(&s, signal, this, &ContentView::scheduleRequestCheck);
    for (auto signal : {&AppState::viewerImageChanged, &AppState::compareImagesChanged})
        connect(&s, signal, this, &ContentView::followContentLayer);
    m_layer = contentLayer();
    scheduleRequestCheck();
}

void ContentView::scheduleRequestCheck()
{
    // Never inside the state's own call: the next turn of the event loop.
    if (m_requestCheckQueued)
        return;
    m_requestCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_requestCheckQueued = false;
        clearUnservedRequests();
    });
}

void ContentView::clearUnservedRequests()
{
    AppState& s = m_env.state;
    const ShellPanes& p = m_env.panes;
    if (s.compareImages() && !m_panes.compare)
        s.setCompareImages(std::nullopt);
    if (s.viewerImage() && !m_panes.viewer)
        s.setViewerImage(std::nullopt);

    if (s.isBatchSheetPresented() && !m_batchSheet) {
        if (p.batchSheet)
            presentSheet(m_batchSheet, p.batchSheet, false);
        else
            s.setBatchSheetPresented(false);
    }
    if (s.isVideoCompressSheetPresented() && !m_videoSheet) {
        if (p.videoCompressSheet)
            presentSheet(m_videoSheet, p.videoCompressSheet, true);
        else
            s.setVideoCompressSheetPresented(false);
    }

    if (!s.isBatchSheetPresented() && m_batchSheet)
        m_batchSheet->close();
    if (!s.isVideoCompressSheetPresented() && m_videoSheet)
        m_videoSheet->close();

    if (const std::optional<QString> request = s.watermarkEditorRequest()) {
        s.clearWatermarkEditorRequest();
        if (p.watermarkEditor && m_env.openWatermarkEditor)
            m_env.openWatermarkEditor(*request);
    }
}

void ContentView::presentSheet(QPointer<QDialog>& slot, const ShellPanes::SheetFactory& factory, bool video)
{
    AppState& s = m_env.state;
    QDialog* sheet = factory(PaneContext{s, m_env.layout, window(), nullptr, nullptr, {}, m_env.editSaves,
                                         m_env.viewerImages, m_env.editPrompts, m_env.exportLog});
    if (!sheet) {
        if (video)
            s.setVideoCompressSheetPresented(false);
        else
            s.setBatchSheetPresented(false);
        return;
    }
    slot = sheet;
    sheet->setParent(window(), sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, video] {
        AppState& state = m_env.state;
        if (video) {
            state.setVideoCompressSheetPresented(false);
            state.reload();
        } else {
            state.setBatchSheetPresented(false);
        }
    });
    sheet->open();
}
