#include "App/Settings/InterfaceLanguage.h"
#include "Services/DiagnosticsCollector.h"
#include "Utilities/InEnglish.h"
#include "Utilities/Localization.h"
#include "Utilities/StartupNotices.h"
#include "Utilities/SystemErrorText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <thread>

namespace {

using Language = SettingsManager::AppLanguage;

QStringList g_lines;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_lines << message;
}

// Every message logged while `run` runs, whatever its level and category.
QStringList logged(const std::function<void()>& run)
{
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    run();
    qInstallMessageHandler(previous);
    return std::exchange(g_lines, {});
}

bool hasHan(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

class LogLines : public ::testing::Test {
protected:
    void TearDown() override
    {
        StartupNotices::shared().clear();
        InterfaceLanguage::apply(Language::zhHans, QLocale::c());
    }
};

} // namespace

// A shown sentence said for the log comes from the English catalog, with
// every piece it looks up (a reason, a plural), on this thread only; the
// window keeps its language.
TEST_F(LogLines, InEnglishSaysTheWindowsSentenceInEnglishOnThisThreadOnly)
{
    InterfaceLanguage::apply(Language::zhHant, QLocale::c());
    const auto say = [] { return Localization::format("无法保存设置：%@", SystemErrorText::of(EACCES)); };
    const QString shown = say();
    EXPECT_TRUE(hasHan(shown)) << shown.toStdString();
    QString elsewhere;
    const QString english = Localization::inEnglish([&] {
        std::thread([&] { elsewhere = say(); }).join();
        return say() + QLatin1Char('|') + Localization::format("%lld 个文件夹", 2);
    });
    EXPECT_FALSE(hasHan(english)) << english.toStdString();
    EXPECT_EQ(english, QStringLiteral("Couldn't save the settings: no permission|2 folders"));
    EXPECT_EQ(elsewhere, shown);
    EXPECT_EQ(say(), shown);
}

// The log is English for everyone: a notice the window shows in Chinese is
// logged in English, and so are the crash-report collector's lines with
// their reasons.
TEST_F(LogLines, AreEnglishWhateverTheInterfaceSpeaks)
{
    for (Language language : {Language::zhHant, Language::zhHans, Language::en}) {
        SCOPED_TRACE(int(language));
        InterfaceLanguage::apply(language, QLocale::c());
        QTemporaryDir dir;
        const QString pending = dir.filePath(QStringLiteral("crashes"));
        ASSERT_TRUE(QDir().mkpath(pending));
        QFile report(pending + QStringLiteral("/crash-1700000000-100.txt"));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write("Lumvex crash report\nsignal: 11 SIGSEGV\ntime: 1700000000\npid: 100\n");
        report.close();
        // The reports' folder is a file: saving fails, with a reason.
        const QString stored = dir.filePath(QStringLiteral("Diagnostics"));
        QFile blocker(stored);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const QStringList lines = logged([&] {
            StartupNotices::shared().post(
                [] { return Localization::format("无法保存设置：%@", SystemErrorText::of(EACCES)); });
            DiagnosticsCollector::collect(pending, stored);
        });
        ASSERT_GE(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
        for (const QString& line : lines)
            EXPECT_FALSE(hasHan(line)) << line.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Crash reports waiting: 1"))) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(hasHan(StartupNotices::shared().notices().value(0)), language != Language::en);
        StartupNotices::shared().clear();
    }
}
