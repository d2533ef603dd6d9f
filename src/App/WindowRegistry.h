#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

// The application's windows by key: "main", "settings" and
// "watermarkEditor:" + image path. Opening a key whose window is open raises
// that window instead of making a second one.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    static QString watermarkEditorKey(const QString& imagePath)
    {
        return QStringLiteral("watermarkEditor:") + imagePath;
    }

    using QObject::QObject;
    ~WindowRegistry() override;

    // The open window of `key`, raised and activated; else a new one from
    // `factory`, shown, raised and activated. Null when the factory gives none.
    QWidget* open(const QString& key, const std::function<QWidget*()>& factory);
    QWidget* window(const QString& key) const;
    QStringList keys() const;

    // Closes and deletes every window; `main` last.
    void closeAll();

    // Where a new window goes: centred on `openerCentre`, as large as it
    // `wanted` but, with its decoration (`frame`) added, no larger than
    // `room`, never under its `minimum`; its frame inside `room`. An invalid
    // `room` leaves the size alone.
    struct Placement {
        QPoint frameTopLeft;
        QSize size;
    };
    static Placement placement(const QSize& wanted, const QSize& minimum, const QPoint& openerCentre,
                               const QMargins& frame, const QRect& room);
    // Moves (and, when it must, shrinks) a shown window so its frame lies
    // inside its screen's free area; a window inside it stays where it is.
    static void keepInside(QWidget* window);

private:
    QHash<QString, QPointer<QWidget>> m_windows;
};
