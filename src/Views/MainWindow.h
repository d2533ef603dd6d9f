#pragma once

#include <QMainWindow>

#include <memory>

class AlertPresenter;
class AppState;
class QLabel;
class QSettings;
class SystemPasteboard;
class UndoManager;
class WidgetDesktopServices;

// The main window. It owns the state object and what the state object needs
// of the desktop; the browser views are placed into it later.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& state() const { return *m_state; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateTitle();

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<WidgetDesktopServices> m_desktop;
    std::unique_ptr<AlertPresenter> m_prompts;
    SystemPasteboard* m_pasteboard = nullptr;
    UndoManager* m_undo = nullptr;
    std::unique_ptr<AppState> m_state;
    QLabel* m_status = nullptr;
};
