#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the share menu can hand a file to beyond the clipboard and the file
// manager: another application, chosen by the user, and a new mail.
class ShareServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    using Done = std::function<void(bool ok)>;

    virtual bool canOpenWith() const = 0;
    // `parentWindow` is the portal's handle of the window asking.
    virtual void openWith(const QString& path, const QString& parentWindow, Done done) = 0;
    virtual bool canMail() const = 0;
    virtual void mail(const QString& path, Done done) = 0;
};

// The desktop's: the OpenURI portal (from version 3, which can ask the user)
// and xdg-email. Both are looked up once, in the background; until an answer
// arrives the entry is not offered.
class DesktopShareServices : public ShareServices {
    Q_OBJECT
public:
    // The session bus and the PATH of the environment.
    explicit DesktopShareServices(QObject* parent = nullptr);
    // Tests hand in a private bus and their own search path.
    DesktopShareServices(const QDBusConnection& bus, const QString& searchPath, QObject* parent = nullptr);

    bool canOpenWith() const override;
    void openWith(const QString& path, const QString& parentWindow, Done done) override;
    bool canMail() const override;
    void mail(const QString& path, Done done) override;

    // Both lookups have answered.
    bool isReady() const { return m_portalVersion.has_value() && m_mailTool.has_value(); }
    std::optional<uint> portalVersion() const;

Q_SIGNALS:
    void ready();

private:
    void answered();

    QDBusConnection m_bus;
    // Absent until answered; 0 for no portal.
    std::optional<uint> m_portalVersion;
    // Absent until answered; empty without xdg-email.
    std::optional<QString> m_mailTool;
};
