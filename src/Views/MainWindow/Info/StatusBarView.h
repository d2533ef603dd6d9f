#pragma once

#include "App/Info/StatusText.h"

#include "Views/Common/CoalescedCall.h"

#include <QFont>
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
    // What a reader reads as its name: the text, and the message after it.
    QString spokenName() const;
    // The left text as painted at the current width.
    QString shownStatusText() const;

    void refreshNow();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int messageWidth() const;
    // Tells a reader the name once it differs from what it last heard, as
    // the bar shows if it is out of sight now.
    void tellName();

    // The texts as elided for the last width and font: eliding and
    // measuring at every paint shaped both texts each time.
    struct Shown {
        QString text, message;
        int width = -1;
        int dpi = 0;
        QFont font;
        QString shownText, shownMessage;
    };
    const Shown& shown() const;

    AppState& m_state;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    mutable Shown m_shown;
    std::optional<StatusInputs> m_inputs;
    QString m_text;
    QString m_message;
    // The name a reader last heard or read as the bar showed.
    QString m_heard;
};
