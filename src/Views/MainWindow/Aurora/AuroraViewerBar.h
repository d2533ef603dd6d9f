#pragma once

#include "Views/Common/CoalescedCall.h"
#include "Views/Common/WindowChrome.h"

class AppState;
class QAbstractButton;

// The Aurora bar over the viewer or the comparison: a back capsule (the
// album's name, else the folder's, else "返回") that closes the comparison
// first and then the viewer, and, while an image is viewed, the information
// panel's toggle. Its empty part moves the window.
class AuroraViewerBar : public WindowDragArea {
    Q_OBJECT
public:
    static constexpr int barHeight = 46;

    explicit AuroraViewerBar(AppState& state, QWidget* parent = nullptr);

    // Room left before the back capsule for the window buttons (0 or 62).
    void setLeadingInset(int inset);
    int leadingInset() const { return m_leadingInset; }

    // The back capsule's text now.
    QString backTitle() const;
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* infoToggle() const { return m_info; }
    void refreshNow();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    AppState& m_state;
    int m_leadingInset = 0;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_info = nullptr;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
};
