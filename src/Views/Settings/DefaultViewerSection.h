#pragma once

#include "Platform/MimeDefaults.h"
#include "Services/DefaultViewer.h"

#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

// The settings window's "默认看图软件" section: how far Lumvex opens the
// common image types, a button making it do so for all of them, the first
// failure and how to undo it. Every query and change runs on its own
// one-thread pool (the first query reads every desktop file); the status is
// read again whenever the application becomes active. An answer that comes
// while the window has just shown is kept until the window is active.
class DefaultViewerSection : public QWidget {
    Q_OBJECT
public:
    using Backend = std::function<std::unique_ptr<MimeDefaults>()>;

    // `backend` makes the MIME defaults on the worker; empty: GIO's.
    explicit DefaultViewerSection(Backend backend = {}, QWidget* parent = nullptr);
    ~DefaultViewerSection() override;

    std::optional<DefaultViewer::Status> status() const { return m_status; }
    bool isChanging() const { return m_changing; }
    std::optional<QString> errorMessage() const { return m_error; }

    QLabel* statusLabel() const { return m_statusText; }
    QPushButton* makeDefaultButton() const { return m_button; }
    QLabel* errorLabel() const { return m_errorLabel; }

    // Reads the status again (the application became active).
    void refreshStatus();
    void makeDefault();
    // Waits for the worker (tests).
    void waitForWork();

Q_SIGNALS:
    void statusChanged();

protected:
    bool event(QEvent* event) override;

private:
    void apply(const DefaultViewer::Status& status);
    void restyle();
    void updateView();

    Backend m_backend;
    QThreadPool m_pool;
    std::optional<DefaultViewer::Status> m_status;
    bool m_changing = false;
    bool m_querying = false;
    bool m_queryAgain = false;
    // Shown in a window not yet active: an answer is shown as the window
    // becomes active, after a reader has heard it and its focused control.
    bool m_waitsForWindow = false;
    bool m_viewKept = false;
    std::optional<QString> m_error;
    QLabel* m_icon = nullptr;
    QLabel* m_statusText = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_explanation = nullptr;
};
