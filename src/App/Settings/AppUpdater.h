#pragma once

#include "App/Settings/UpdateController.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// Updates through an outside update framework, started at launch only when
// the build names an https feed address and a signing key. Unconfigured (a
// build without them, as Linux packages and source builds are) it is inert:
// its options read false, writing them announces a change and keeps
// nothing, and a check does nothing. It makes no network request itself.
class AppUpdater : public QObject {
    Q_OBJECT
public:
    // The build's configuration keys.
    static inline const QString kFeedKey = QStringLiteral("LumvexUpdateFeedURL");
    static inline const QString kSigningKeyKey = QStringLiteral("LumvexUpdatePublicKey");

    // Makes the framework's controller for a configured build; empty where
    // this build has no framework.
    using ControllerFactory = std::function<std::unique_ptr<UpdateController>(const QString& feed)>;

    // Decides from `information` (the build's configuration) once.
    explicit AppUpdater(const QVariantMap& information, ControllerFactory makeController = {},
                        QObject* parent = nullptr);
    ~AppUpdater() override;

    // The process's updater over this build's configuration.
    static AppUpdater& shared();

    // An https feed address (as written, after trimming) and a non-blank
    // signing key.
    static bool isConfigured(const QVariantMap& information);

    bool isAvailable() const { return m_controller != nullptr; }
    bool canCheckForUpdates() const { return m_canCheck; }
    bool automaticallyChecksForUpdates() const;
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    void setAutomaticallyDownloadsUpdates(bool enabled);
    void checkForUpdates();

    // Why the update controls are off, for the settings window and the
    // display-settings panel.
    static QString updateNote();

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<UpdateController> m_controller;
    bool m_canCheck = false;
};
