#pragma once

#include <QTextEdit>

class QMimeData;

// A read-only, frameless, selectable text in `font`, wrapped anywhere and as
// tall as its wrapped document; its background is the parent's. Tab stops
// on it (its text can be copied), so it draws the focus ring.
class InfoValueField : public QTextEdit {
public:
    InfoValueField(const QFont& font, QWidget* parent);

    // Sets `role` of `widget`'s palette, touching it only when it differs.
    static void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);

protected:
    // Copies and drags the text without the joiners that hold a date together.
    QMimeData* createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
