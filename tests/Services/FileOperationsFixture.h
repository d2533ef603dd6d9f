#pragma once

#include "Platform/TrashPaths.h"
#include "Services/FileOperations.h"
#include "TempHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

// A small tmpfs mounted on a folder: a second volume for cross-volume moves,
// full disks and volumes without a Trash. Needs root; `ok()` says whether it
// is mounted, so a test can skip otherwise.
class TmpfsMount {
public:
    explicit TmpfsMount(const QString& path, const char* options = "size=2m") : m_path(path)
    {
        QDir().mkpath(path);
        m_ok = ::mount("tmpfs", path.toUtf8().constData(), "tmpfs", 0, options) == 0;
    }
    ~TmpfsMount()
    {
        if (m_ok)
            ::umount2(m_path.toUtf8().constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, m_path.toUtf8().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // A file where the volume's trash folder would go: no Trash can be used.
    void removeTrash() { TestSupport::writeFile(TrashPaths::ownTrash(m_path, ::getuid()), "no"); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_ok = false;
};

#define REQUIRE_TMPFS(mount)                                                                        \
    if (!(mount).ok())                                                                              \
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root); second-volume case not tested";

// Points HOME, XDG_DATA_HOME and the Trash at a temporary folder.
class FileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        m_home.emplace(m_root + QStringLiteral("/home"));
    }
    void TearDown() override { m_home.reset(); }

    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    QString homeTrash() const { return m_home->trash(); }
    QString mkdir(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    QString write(const QString& relative, const QByteArray& bytes = "x") const
    {
        TestSupport::writeFile(path(relative), bytes);
        return path(relative);
    }
    static QByteArray read(const QString& file) { return TestSupport::readFile(file); }
    static bool exists(const QString& p) { return TestSupport::entryExists(p); }

    QTemporaryDir m_dir;
    QString m_root;
    std::optional<TempHome> m_home;
};
