/*
 * Passes the bar's measurements to the base class, then creates the back sticker and the round
 * toggle and hands both over through takeKeys.
 */
#include "Views/MainWindow/Pop/PopViewerBar.h"

#include "Views/MainWindow/Pop/PopRoundButton.h"
#include "Views/MainWindow/Pop/PopStickerButton.h"

PopViewerBar::PopViewerBar(AppState& state, QWidget* parent)
    : ThemedViewerBar(state,
                      {.barHeight = barHeight,
                       .sidePadding = sidePadding,
                       .spacing = 8,
                       .toggle = QSize(toggleDiameter, toggleDiameter),
                       .keysTop = topPadding},
                      parent)
{
    // The sticker starts with an empty title, showing just its chevron.
    m_back = new PopStickerButton(QString(), QStringLiteral("chevron.left"), this);
    m_info = new PopRoundButton(QStringLiteral("sidebar.trailing"), toggleDiameter, true, this);
    takeKeys(m_back, m_info);
}
