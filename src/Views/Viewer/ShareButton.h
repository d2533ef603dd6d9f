#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

class AppState;
class QMenu;
class ShareServices;

// Shares the shown file: a menu opening above the button offers another
// application (chosen in the desktop's dialog), a new mail with the file
// attached, copying the file and showing it in the file manager; the first
// two only where the desktop has them.
class ShareButton : public QToolButton {
    Q_OBJECT
public:
    ShareButton(AppState& state, ShareServices& services, QWidget* parent = nullptr);

    void setPath(const QString& path) { m_path = path; }
    const QString& path() const { return m_path; }
    // With a title the button shows it beside the symbol.
    void setTitle(const QString& title);

    // Builds the menu for the file shown now (a new one at every press).
    QMenu* makeMenu();
    // Shows a menu at a global position. Tests replace it; the default pops
    // the menu up above the button.
    using MenuPresenter = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    void setMenuPresenter(MenuPresenter presenter) { m_presenter = std::move(presenter); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void press();
    void refreshIcon();
    QString parentWindowHandle() const;

    AppState& m_state;
    ShareServices& m_services;
    QString m_path;
    MenuPresenter m_presenter;
    QPointer<QMenu> m_menu;
};
