#pragma once

#include <QTextEdit>

class QMimeData;

// A read-only, frameless, selectable text in `font`, wrapped anywhere and as
// tall as its wrapped document; its background is the parent's. Tab stops
// on it (its text can be copied), so it draws the focus ring.
//
// To a screen reader it is a read-only text named by the caption that has it
// as buddy, its text without the joiners that only steer line breaking.
class InfoValueField : public QTextEdit {
public:
    InfoValueField(const QFont& font, QWidget* parent);

    // Shows `text` (a date's joiners and no-break spaces kept for painting)
    // and tells a reader the new value, in the words it reads.
    void setValue(const QString& text);
    // QTextEdit's, without telling a reader of a text that did not change.
    void setAlignment(Qt::Alignment alignment);
    // The caption that names it changed: a reader that stays hears the new name.
    void captionChanged();
    // Its text as a reader gets it.
    QString readableText() const;
    // Whether a line break is part of the text or only where it wraps.
    bool breaksAreLayout() const { return m_breaksAreLayout; }

    // Sets `role` of `widget`'s palette, touching it only when it differs.
    static void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);

protected:
    // Its lines are one text broken to fit (a file name): a reader gets it whole.
    void setBreaksAreLayout(bool layout) { m_breaksAreLayout = layout; }
    // Copies and drags the text without the joiners that hold a date together.
    QMimeData* createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_breaksAreLayout = false;
};
