#pragma once

#include "App/Editor/MarkupEditing.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ImageCanvasState;
#include <QLineEdit>

// Markup mode's layer over the canvas's viewport: draws the annotations as
// the exporter draws them into the file, with their selection marks, takes
// the mouse for the markup machine and holds the inline text field of the
// label being typed. Swallows the wheel. Focused, Space places the tool's
// mark in the middle of the picture (a label opens its field), selected.
// Its description tells a reader the keys as it takes the focus, and where
// the mark Space placed landed.
class MarkupOverlayView : public QWidget {
    Q_OBJECT
public:
    MarkupOverlayView(ImageCanvasState& state, QWidget* parent = nullptr);

    // Where the picture lies now; asked before each event and paint.
    std::function<EditCanvasMapping()> mapping;

    // Each start of markup mode: closes the field without committing.
    void reset();
    // The toolbar's values onto the edited or selected annotation.
    void syncFromState();

    MarkupEditing& editing() { return m_editing; }
    const MarkupEditing& editing() const { return m_editing; }
    const ImageCanvasState& state() const { return m_state; }
    QLineEdit* textField() const { return m_field; }
    // Ends typing: the label keeps the trimmed text, or goes when blank.
    void commitText();
    // What Space does when focused: the tool's mark in the picture's middle.
    void placeAtCentre();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void press(QPointF at, int clickCount);
    void openText(const QUuid& id);
    void layoutField();
    void paintAnnotation(QPainter& painter, const MarkupAnnotation& shown, bool selected);
    void describe(bool placed = false);
    // The mark Space placed is gone (deleted, undone, a blank label): its
    // reading goes with it.
    void forgetGoneReading();

    ImageCanvasState& m_state;
    MarkupEditing m_editing;
    QPointer<QLineEdit> m_field;
    // A key was pressed since the focus came: the keys need no telling.
    bool m_keysTold = false;
    // Where the mark Space placed last landed, while it stays.
    std::optional<QString> m_reading;
    QUuid m_readingID;
};
