#pragma once

#include "App/Info/StatusText.h"

#include "Views/Common/CoalescedCall.h"

#include <QWidget>

#include <optional>

class AppState;

// The Classic status line: counts, scan and search state, the selection,
// album problems or the viewer's page on the left; the state's transient
// message on the right in the accent colour. The left text elides in the
// middle so the message keeps its place.
class StatusBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 24;

    explicit StatusBarView(AppState& state, QWidget* parent = nullptr);

    const QString& statusText() const { return m_text; }
    const QString& message() const { return m_message; }
    // The left text as painted at the current width.
    QString shownStatusText() const;

    void refreshNow();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int messageWidth() const;

    AppState& m_state;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    std::optional<StatusInputs> m_inputs;
    QString m_text;
    QString m_message;
};
