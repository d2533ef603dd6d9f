#pragma once

#include <QObject>

class QWidget;

// Escape on a control that has no use for it (the information panel, a
// Tab stop only so the keys can scroll it) gives the keys back to the
// content shown, as Escape in the panel's fields does.
class EscapeToContent : public QObject {
public:
    // The filter is a child of `control` and goes with it.
    static void install(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
