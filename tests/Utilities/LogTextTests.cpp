#include "Utilities/LogText.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// The process locale a Chinese desktop gives Qt, for the length of a test.
class DesktopLocale {
public:
    explicit DesktopLocale(const char* name)
        : m_before(std::setlocale(LC_ALL, nullptr))
        , m_set(std::setlocale(LC_ALL, name) != nullptr)
    {
    }
    ~DesktopLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
    bool set() const { return m_set; }

private:
    std::string m_before;
    bool m_set;
};

} // namespace

// Under Taiwan's locale the C library words its errors in Chinese; the log
// keeps them English, each with its name.
TEST(LogText, SystemErrorsStayEnglishUnderAChineseDesktop)
{
    const DesktopLocale desktop("zh_TW.UTF-8");
    ASSERT_TRUE(desktop.set()) << "scripts/install-deps.sh makes this locale";
    ASSERT_STRNE(std::strerror(ENOSPC), "No space left on device") << "the locale has no Chinese texts to keep out";

    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ENOSPC, "No space left on device (ENOSPC)"},
        {EACCES, "Permission denied (EACCES)"},
        {ENOENT, "No such file or directory (ENOENT)"},
        {EROFS, "Read-only file system (EROFS)"},
        {ESTALE, "Stale file handle (ESTALE)"},
        {EXDEV, "Invalid cross-device link (EXDEV)"},
        {4000, "Unknown error 4000 (4000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogText::systemError(c.code).toStdString(), c.text) << c.code;
}

// GLib made the message in the desktop's language: the log names the error
// by its domain and code instead.
TEST(LogText, GLibErrorsAreNamedNotQuoted)
{
    const DesktopLocale desktop("zh_TW.UTF-8");
    ASSERT_TRUE(desktop.set());
    GError* unsupported = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "不支援此操作");
    GError* file = g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_NOENT, "沒有此一檔案或目錄");
    EXPECT_EQ(LogText::glibError(unsupported).toStdString(), "g-io-error-quark 15 not-supported");
    EXPECT_EQ(LogText::glibError(file).toStdString(), "g-file-error-quark 4");
    EXPECT_EQ(LogText::glibError(nullptr).toStdString(), "no reason given");
    g_error_free(unsupported);
    g_error_free(file);
}

// The dynamic loader words why a library did not open in the desktop's
// language when asked; the log takes it in English, and the process keeps
// its language.
TEST(LogText, LoaderErrorsStayEnglishUnderAChineseDesktop)
{
    const DesktopLocale desktop("zh_TW.UTF-8");
    ASSERT_TRUE(desktop.set());
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray absent = QFile::encodeName(dir.filePath(QStringLiteral("libabsent.so.2")));
    const QByteArray notElf = QFile::encodeName(dir.filePath(QStringLiteral("libtext.so.1")));
    QFile text(QFile::decodeName(notElf));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(256, 'x'));
    text.close();
    ASSERT_EQ(dlopen(absent.constData(), RTLD_LAZY), nullptr);
    const std::string worded = dlerror();
    ASSERT_EQ(worded.find("cannot open shared object file"), std::string::npos)
        << "the locale has no Chinese texts to keep out: " << worded;

    const struct {
        const QByteArray& path;
        std::string text;
    } cases[] = {
        {absent, absent.toStdString() + ": cannot open shared object file: No such file or directory"},
        {notElf, notElf.toStdString() + ": invalid ELF header"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(dlopen(c.path.constData(), RTLD_LAZY), nullptr);
        EXPECT_EQ(LogText::loaderError().toStdString(), c.text);
    }
    EXPECT_TRUE(LogText::loaderError().isEmpty()) << "the text is taken once, as dlerror() gives it";
    EXPECT_STRNE(std::strerror(ENOENT), "No such file or directory") << "the process lost its language";
}

TEST(LogText, CountsTakeTheWordInTheirNumber)
{
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0 items"}, {1, "1 item"}, {2, "2 items"}, {21, "21 items"}};
    for (const auto& c : cases)
        EXPECT_EQ(LogText::count(c.n, "item", "items").toStdString(), c.text);
    EXPECT_EQ(LogText::count(1, "old diagnostics file", "old diagnostics files").toStdString(), "1 old diagnostics file");
}
