#pragma once

#include "Views/MainWindow/Shell/ThemedViewerBar.h"

class PopRoundButton;
class PopStickerButton;

// The slim bar over the Pop stage while a file is viewed or two are
// compared: the white back sticker and, while a file is viewed, the
// information panel's toggle in the round look on the dark ground. It has
// no colour of its own.
class PopViewerBar : public ThemedViewerBar {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;
    static constexpr int sidePadding = 14;
    static constexpr int topPadding = 10;
    static constexpr int toggleDiameter = 28;

    explicit PopViewerBar(AppState& state, QWidget* parent = nullptr);

    PopStickerButton* backButton() const { return m_back; }
    PopRoundButton* infoToggle() const { return m_info; }

private:
    PopStickerButton* m_back = nullptr;
    PopRoundButton* m_info = nullptr;
};
