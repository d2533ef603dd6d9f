#pragma once

#include "Platform/FreedesktopTrash.h"
#include "Services/FileOperations.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

// Points HOME, XDG_DATA_HOME and XDG_STATE_HOME at a temporary home and gives
// the file operations the real Trash inside it, so trashing (and the records
// of replacements under way) never reaches the user's.
// The environment stays as set; the Trash goes back to its default with the
// object.
class TempHome {
public:
    explicit TempHome(const QString& home) : m_home(home)
    {
        QDir().mkpath(home);
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        qputenv("XDG_STATE_HOME", (m_home + QStringLiteral("/.local/state")).toUtf8());
        FileOperations::setTrash(std::make_shared<FreedesktopTrash>());
    }
    ~TempHome() { FileOperations::setTrash(nullptr); }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString dataHome() const { return m_home + QStringLiteral("/.local/share"); }
    QString trash() const { return dataHome() + QStringLiteral("/Trash"); }
    QString trashFiles() const { return trash() + QStringLiteral("/files"); }
    QString trashInfo() const { return trash() + QStringLiteral("/info"); }
    QStringList trashedNames() const { return QDir(trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
    QString m_home;
};
