#pragma once

#include <QTextEdit>

// A read-only, frameless, selectable text in `font`, wrapped anywhere and as
// tall as its wrapped document; its background is the parent's.
class InfoValueField : public QTextEdit {
public:
    InfoValueField(const QFont& font, QWidget* parent);

    // Sets `role` of `widget`'s palette, touching it only when it differs.
    static void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
};
