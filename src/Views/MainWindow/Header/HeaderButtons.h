#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QAbstractButton>
#include <QIcon>
#include <QWidget>

// The flat, toolbar-like controls of the Classic browser header: command
// buttons with a symbol and an optional title, icon-only navigation buttons
// and the short dividers between groups. They all share one look: no bezel,
// a soft shade under the pointer, a stronger one while pressed, dimmed
// content when disabled, a ring while Tab has put the keys on them.

namespace CommandButtonStyle {

inline constexpr int horizontalMargin = 8;
inline constexpr int verticalMargin = 5;
inline constexpr qreal cornerRadius = 5;
inline constexpr int symbolFrame = 16;   // width of a command label's symbol
inline constexpr int labelSpacing = 5;   // between symbol and title
inline constexpr int titlePixelSize = 12;

// The opacity of the label colour behind the button: pressing wins over
// hovering, and a disabled button is never shaded.
double shadeOpacity(bool pressed, bool hovered, bool enabled);

// Shade and content of a button in `rect`, for `widget`'s palette and theme.
void paintShade(QPainter& painter, const QRectF& rect, const QWidget* widget, double opacity);
// Draws a symbol in the label colour, or dimmed (secondary at half opacity)
// when disabled.
void paintSymbol(QPainter& painter, const QString& symbol, const QRect& rect, bool enabled);
// A symbol tinted with a token, made once per name and token.
QIcon symbol(const QString& name, LumvexTheme::Token tint);
QColor contentColor(const QWidget* widget, bool enabled);

} // namespace CommandButtonStyle

// Tracks the pointer and paints the shared shade; subclasses draw the label.
class StyledHeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The shade for the current press and hover; none when `borderless`.
    void paintBackground(QPainter& painter, bool borderless = false);
    // The keyboard focus ring, over the content.
    void paintFocus(QPainter& painter);

private:
    bool m_hovered = false;
};

// A command-bar button: a symbol in a 16-point frame and an optional title.
// Its tooltip is its help text, else its title. A menu button shows a
// disclosure mark and no shade.
class CommandButton : public StyledHeaderButton {
    Q_OBJECT
public:
    CommandButton(const QString& title, const QString& symbol, const QString& help = {}, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString symbolName() const { return m_symbolName; }
    void setSymbolName(const QString& name);
    void setHelp(const QString& help);
    void setMenuIndicator(bool shown);
    bool hasMenuIndicator() const { return m_menuIndicator; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    QString m_title;
    QString m_symbolName;
    bool m_menuIndicator = false;
};

// An icon-only button of the header's navigation row: an 18-point symbol
// frame inside the shared margins (34 × 28).
class HeaderIconButton : public StyledHeaderButton {
    Q_OBJECT
public:
    HeaderIconButton(const QString& symbol, const QString& help, QWidget* parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
};

// A thin horizontal line across its width: under the header's rows and
// between the groups of the display settings.
class HeaderDivider : public QWidget {
    Q_OBJECT
public:
    explicit HeaderDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The short vertical separator between groups of the command bar: 18 high
// whatever the row, 4 free on each side.
class CommandDivider : public QWidget {
    Q_OBJECT
public:
    explicit CommandDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
