#pragma once

#include "Utilities/Cancellation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

// The help menu's "导出诊断信息…" and "反馈问题…": the archive is written on
// a worker and shown in the file manager; the mail opens in the desktop's
// mail program, else an alert gives the address (or the home page, for a
// build without an address). An export still running at
// quit is cancelled and joined (shutdown()).
class DiagnosticsCommands : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Shows the archive in the file manager; calls `whenNothingOpened`
        // when no file manager or folder handler answered.
        std::function<void(const QString& path, const std::function<void()>& whenNothingOpened)> reveal;
        // Names the archive with a button that copies its path, where nothing
        // showed it; empty: a message box over `parent`.
        std::function<void(const QString& path)> offerPath;
        // A mail program is set for mailto links; empty: ask GIO.
        std::function<bool()> hasMailHandler;
        // Where xdg-email is looked for; empty: PATH.
        QString searchPath;
        // Shows a warning; empty: a message box over `parent`.
        std::function<void(const QString& title, const QString& text)> alert;
        // Chooses where the archive goes; empty: the save dialog.
        std::function<QString(QWidget* parent)> chooseDestination;
        // Where problems go; unset: the build's own (either may be empty).
        std::optional<QString> feedbackAddress;
        std::optional<QString> homePage;
    };

    explicit DiagnosticsCommands(Environment environment, QObject* parent = nullptr);
    ~DiagnosticsCommands() override;

    void exportInteractively(QWidget* parent);
    // The mail to the feedback address; without one, where to report (the
    // home page). Neither: there is nowhere to report and the command is off.
    void sendFeedback(QWidget* parent);
    bool canSendFeedback() const;
    // Cancels an export still running and waits for it.
    void shutdown();
    bool isExporting() const { return m_running > 0; }

    // The save dialog, non-native, with what goes in the archive above it.
    static QString askDestination(QWidget* parent);
    // The notice that the archive is at `path`, not yet shown: its 拷贝路径
    // puts the path on the clipboard and keeps it open.
    static std::unique_ptr<QMessageBox> exportedNotice(const QString& path, QWidget* parent);

Q_SIGNALS:
    // Each export's end: the archive's path, or the reason it failed (both
    // empty when cancelled).
    void exportFinished(const QString& path, const QString& error);
    void feedbackFinished(bool opened);

private:
    void startExport(const QString& destination);
    void showAlert(const QString& title, const QString& text);
    void offerPath(const QString& path);

    Environment m_env;
    QThreadPool m_pool;
    CancellationToken m_cancel;
    int m_running = 0;
    QPointer<QWidget> m_parent;
};
