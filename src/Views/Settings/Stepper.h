#pragma once

#include <QWidget>

class QToolButton;

// Two small arrow buttons, up over down, that repeat while held. Each press
// asks for one step; the owner applies it to its value and its limits. Tab
// stops on the pair as one control, whose Up and Down keys step.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(const QString& accessibleName, QWidget* parent = nullptr);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    void setLimits(bool atMinimum, bool atMaximum);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

Q_SIGNALS:
    // +1 for up, -1 for down.
    void stepped(int direction);

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};
