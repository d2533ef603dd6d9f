#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// A button drawn by this app (a header's symbol button, a look's round or
// pill button, a segment, a window control) to a screen reader: read as Qt
// reads a button, a check box or a radio button, but described without
// repeating its name. Most are named by their tooltips, which Qt would read
// again as the description ("Back (Ctrl+[), Back (Ctrl+[)").
class ButtonInterface : public QAccessibleWidget {
public:
    explicit ButtonInterface(QAbstractButton* button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

protected:
    QAbstractButton* button() const;
};

namespace ButtonAccessible {

// For a button whose class only QAbstractButton's reading fits: Qt's own
// buttons (push, check, radio, tool) and a view's own interface come first.
QAccessibleInterface* factory(const QString& className, QObject* object);

} // namespace ButtonAccessible
