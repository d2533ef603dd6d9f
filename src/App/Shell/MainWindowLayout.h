#pragma once

#include "App/Theme/ThemeKind.h"

#include <QObject>

#include <optional>

class QSettings;

// What the main window's frame looks like whatever the theme: whether the
// sidebar shows, how wide it is, and which theme the open main window
// shows. Every shell reads the one shared instance. Main thread only.
class MainWindowLayout : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSidebarVisible READ isSidebarVisible WRITE setSidebarVisible NOTIFY isSidebarVisibleChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY sidebarWidthChanged)

public:
    static constexpr double minSidebarWidth = 160;
    static constexpr double maxSidebarWidth = 320;
    static constexpr double defaultSidebarWidth = 200;

    // Posting AppNotifications' reopenMainWindow asks the main window to show
    // the theme now saved in the settings store.
    static inline const QString reopenRequestNotification = QStringLiteral("LumvexReopenMainWindow");

    // The process-wide instance on the user's settings file, made at first use.
    static MainWindowLayout& shared();

    // Reads the stored values from `defaults` (kept, not owned). A stored
    // value of the wrong type or out of range gives the default and is left
    // as stored.
    explicit MainWindowLayout(QSettings* defaults, QObject* parent = nullptr);

    bool isSidebarVisible() const { return m_isSidebarVisible; }
    // Publishes, then stores "sidebarVisible" at once.
    void setSidebarVisible(bool visible);

    double sidebarWidth() const { return m_sidebarWidth; }
    // Publishes only; storeSidebarWidth() writes it (at the end of a drag).
    void setSidebarWidth(double width);
    void storeSidebarWidth();

    // A width a drag may give: within minSidebarWidth…maxSidebarWidth.
    static double clampedWidth(double width);

    const std::optional<ThemeKind>& shownTheme() const { return m_shownTheme; }
    void setShownTheme(std::optional<ThemeKind> theme);

Q_SIGNALS:
    void isSidebarVisibleChanged();
    void sidebarWidthChanged();
    void shownThemeChanged();

private:
    QSettings* m_defaults;
    bool m_isSidebarVisible = true;
    double m_sidebarWidth = defaultSidebarWidth;
    std::optional<ThemeKind> m_shownTheme;
};
