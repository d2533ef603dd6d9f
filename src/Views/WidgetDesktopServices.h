#pragma once

#include "App/DesktopServices.h"

#include <QPointer>
#include <QWidget>

// The desktop as the state object sees it in the running application: the
// folder dialog, the default applications (freedesktop MIME associations via
// QDesktopServices) and the file manager (org.freedesktop.FileManager1).
class WidgetDesktopServices : public DesktopServices {
public:
    explicit WidgetDesktopServices(QWidget* window = nullptr);

    std::optional<QString> chooseFolder(const QString& prompt) override;
    bool openInDefaultApplication(const QString& path) override;
    void revealInFileManager(const QStringList& paths) override;
    void beep() override;

private:
    QPointer<QWidget> m_window;
};
