#pragma once

#include <QProxyStyle>

// A menu's style for choices that carry symbols (the view modes): the
// current one shows a check mark at the end of its row. Fusion marks a
// checked item that has an icon only by a faint frame around the icon.
class CheckedMenuStyle : public QProxyStyle {
public:
    static constexpr int checkWidth = 22;

    // Gives `menu` this style, owned by the menu.
    static void apply(class QMenu* menu);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
