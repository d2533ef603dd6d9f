/*
 * Builds a fresh menu at each press from the path set last and hands it to the presenter. Entries
 * that depend on the desktop are added only if the services offer them at that moment. Failures
 * reported by the services end up as status messages in AppState.
 */
#include "Views/Viewer/ShareButton.h"

#include "App/State/AppState.h"
#include "Platform/OpenUriPortal.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/RevealNotice.h"
#include "Views/Common/Symbols.h"
#include "Views/Viewer/ShareServices.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

ShareButton::ShareButton(AppState& state, ShareServices& services, QWidget* parent)
    : QToolButton(parent)
    , m_state(state)
    , m_services(services)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    const QString tip = Localization::text("分享");
    setToolTip(tip);
    setAccessibleName(tip);
    // The presenter gets the button's top left corner: with that at y = 800 and a menu 120 high,
    // the menu opens at y = 680.
    m_presenter = [this](QMenu& menu, const QPoint& at) {
        // Above the button, its left edge on the button's.
        menu.popup(at - QPoint(0, menu.sizeHint().height()));
    };
    connect(this, &QToolButton::clicked, this, &ShareButton::press);
    refreshIcon();
}

void ShareButton::setTitle(const QString& title)
{
    setText(title);
    setToolButtonStyle(title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

QMenu* ShareButton::makeMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed, which also clears the QPointer in m_menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The entries keep their own copy of the path, so a later setPath() doesn't change what an
    // open menu acts on.
    const QString path = m_path;
    if (path.isEmpty())
        return menu;
    // The result callbacks capture this pointer and not the button, which may be gone when an
    // answer comes; the AppState must outlive them.
    AppState* state = &m_state;
    const QString name = DisplayName::of(path);
    if (m_services.canOpenWith()) {
        const QString parent = parentWindowHandle();
        menu->addAction(Localization::text("用其他应用打开…"), this, [this, state, path, parent, name] {
            m_services.openWith(path, parent, [state, name](bool ok) {
                if (!ok)
                    state->showStatus(Localization::format("无法打开：%@", name));
            });
        });
    }
    if (m_services.canMail()) {
        menu->addAction(Localization::text("通过邮件发送…"), this, [this, state, path] {
            m_services.mail(path, [state](bool ok) {
                if (!ok)
                    state->showStatus(Localization::text("无法打开邮件程序"));
            });
        });
    }
    menu->addAction(Localization::text("拷贝文件"), this, [state, path] { state->copyToPasteboard({path}, {}); });
    menu->addAction(Localization::text("在文件管理器中显示"), this,
                    [this, state, path] { state->revealInFinder({path}, {}, RevealNotice::forWindowOf(this)); });
    return menu;
}

void ShareButton::press()
{
    if (m_menu)
        m_menu->close();
    QMenu* menu = makeMenu();
    m_menu = menu;
    m_presenter(*menu, mapToGlobal(QPoint(0, 0)));
}

QString ShareButton::parentWindowHandle() const
{
    // A window without a native handle yet is passed on as id 0.
    const QWindow* handle = window() ? window()->windowHandle() : nullptr;
    return OpenUriPortal::parentWindowHandle(QGuiApplication::platformName(), handle ? handle->winId() : 0);
}

void ShareButton::refreshIcon()
{
    setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up")));
}

void ShareButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcon();
    QToolButton::changeEvent(event);
}
