#pragma once

#include <QStringList>
#include <QWidget>

class ImageCanvasState;
class QPushButton;
class ViewerEditController;

// Markup mode's bottom bar: tools, colour swatches, the line width or text
// size, undo, cancel and done, with the hint. Wide when its wide layout fits
// min(608, the width offered − 56), else compact with the hint as tooltip.
class MarkupToolbarView : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList presetColors{QStringLiteral("#FF3B30"), QStringLiteral("#FF9500"),
                                                 QStringLiteral("#FFCC00"), QStringLiteral("#34C759"),
                                                 QStringLiteral("#007AFF"), QStringLiteral("#000000"),
                                                 QStringLiteral("#FFFFFF")};

    MarkupToolbarView(ImageCanvasState& state, ViewerEditController& controller, QWidget* parent = nullptr);

    // The width the viewer offers; picks the layout.
    void setAvailableWidth(int width);
    bool isWide() const;
    QSize sizeHint() const override;

    // For tests: a control of the layout shown, by its accessible name.
    QWidget* control(const QString& accessibleName) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build(bool wide);
    void refresh();
    void refresh(QWidget* page);

    ImageCanvasState& m_state;
    ViewerEditController& m_controller;
    QWidget* m_wide = nullptr;
    QWidget* m_compact = nullptr;
    // Hidden, the controls are left as they are; they catch up as it shows.
    bool m_behind = false;
};
