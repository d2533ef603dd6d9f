#pragma once

#include <QPushButton>

// The prominent button of a bar: filled with the accent colour, its text in
// the colour made for it, re-resolved whenever the palette or theme changes.
// Being prominent is its look only; it takes no key of its own.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool m_restyling = false;
};
