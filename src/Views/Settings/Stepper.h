#pragma once

#include <QWidget>

class QToolButton;

// Two small arrow buttons, up over down, that repeat while held. Each press
// asks for one step; the owner applies it to its value and its limits. Tab
// stops on the pair as one control, whose Up and Down keys step (Page Up and
// Page Down ten steps). A screen reader reads it as a spin box with the
// value the owner shows.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(const QString& accessibleName, QWidget* parent = nullptr);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    void setLimits(bool atMinimum, bool atMaximum);

    // What the owner's whole value is and how it reads ("50", "3 seconds
    // per slide"); a change tells a reader.
    void setRange(int minimum, int maximum, int step);
    void setValue(int value, const QString& text);
    int value() const { return m_value; }
    QString valueText() const { return m_text; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int step() const { return m_step; }
    // A reader's wish, held inside the range; nothing for no number.
    void ask(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

Q_SIGNALS:
    // How many steps: +1 for up, -1 for down, ±10 for the page keys.
    void stepped(int direction);
    // A screen reader sets the value: the whole number nearest to what it
    // asked, inside the range.
    void valueAsked(int value);

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_value = 0;
    QString m_text;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_step = 1;
};
