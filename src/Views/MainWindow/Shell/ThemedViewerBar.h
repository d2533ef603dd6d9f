#pragma once

#include "Views/Common/CoalescedCall.h"
#include "Views/Common/WindowChrome.h"

class AppState;
class QAbstractButton;

// What the themed bars over the viewer and the comparison share: the back
// key (the album's name, else the folder's, else "返回"), which leaves a
// comparison first and then the viewer, and, while a file is viewed, the
// information panel's toggle, disabled while editing. The back key starts
// after the room kept for the window buttons and narrows before the toggle.
// Each theme makes its own keys and gives its numbers; the bar's empty
// parts move the window.
class ThemedViewerBar : public WindowDragArea {
    Q_OBJECT
public:
    struct Metrics {
        int barHeight = 0;
        // From either end to the keys, after the leading inset.
        int sidePadding = 0;
        // Between the back key and the toggle.
        int spacing = 0;
        QSize toggle;
        // The keys' top; negative centres each key in the bar.
        int keysTop = -1;
    };

    // Room left before the back key for the window buttons.
    void setLeadingInset(int inset);
    int leadingInset() const { return m_leadingInset; }

    // The back key's title now.
    QString backTitle() const;
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* infoToggle() const { return m_toggle; }
    void refreshNow();

    QSize sizeHint() const override;

protected:
    ThemedViewerBar(AppState& state, const Metrics& metrics, QWidget* parent);

    // Takes the keys the subclass made as children of the bar, makes them
    // act and shows the state.
    void takeKeys(QAbstractButton* back, QAbstractButton* toggle);

    // Places the keys for the bar's width and the leading inset.
    virtual void relayout();
    void resizeEvent(QResizeEvent* event) override;

private:
    int keyTop(int keyHeight) const;

    AppState& m_state;
    Metrics m_metrics;
    int m_leadingInset = 0;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_toggle = nullptr;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
};
