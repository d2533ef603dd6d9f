#pragma once

#include "Views/Common/CoalescedCall.h"
#include "Views/Common/WindowChrome.h"

class AppState;
class PopRoundButton;
class PopStickerButton;

// The slim bar over the Pop stage while a file is viewed or two are
// compared: the white back sticker (the album's or folder's name, else
// "返回"), which leaves a comparison first and then the viewer, and, while
// a file is viewed, the information panel's toggle on the dark ground
// (disabled while editing). It has no colour of its own; its empty parts
// move the window.
class PopViewerBar : public WindowDragArea {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;
    static constexpr int sidePadding = 14;
    static constexpr int topPadding = 10;
    static constexpr int toggleDiameter = 28;

    explicit PopViewerBar(AppState& state, QWidget* parent = nullptr);

    QString backTitle() const;
    void setLeadingInset(int inset);
    int leadingInset() const { return m_leadingInset; }
    PopStickerButton* backButton() const { return m_back; }
    PopRoundButton* infoToggle() const { return m_info; }

    void refreshNow();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    AppState& m_state;
    int m_leadingInset = 0;
    PopStickerButton* m_back = nullptr;
    PopRoundButton* m_info = nullptr;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
};
