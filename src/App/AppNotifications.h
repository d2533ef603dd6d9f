#pragma once

#include <QObject>
#include <QString>

// The process-wide notifications shared between subsystems: one signal per
// name. Posting is synchronous on the posting thread; observers connect to
// the signal of the name they care about.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static inline const QString slideshowWillStartName = QStringLiteral("LumvexSlideshowWillStart");
    static inline const QString reopenMainWindowName = QStringLiteral("LumvexReopenMainWindow");
    static inline const QString themeDidChangeName = QStringLiteral("LumvexThemeDidChange");
    static inline const QString clayFolderPreviewSettingDidChangeName = QStringLiteral("LumvexClayFolderPreviewSettingDidChange");
    static inline const QString clayFolderPreviewsDidResetName = QStringLiteral("LumvexClayFolderPreviewsDidReset");

    static AppNotifications& instance();

    // Emits the signal of `name`; false for a name that is not one of ours.
    bool post(const QString& name);

Q_SIGNALS:
    void slideshowWillStart();
    void reopenMainWindow();
    void themeDidChange();
    void clayFolderPreviewSettingDidChange();
    void clayFolderPreviewsDidReset();

    // Every post, by name, after the signal of that name.
    void posted(const QString& name);

private:
    AppNotifications() = default;
};
