#include "Views/Settings/DiagnosticsCommands.h"

#include "Views/Common/AlertPresenter.h"
#include "Views/Common/PathLabel.h"

#include "Utilities/Localization.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Alert {
    QString title;
    QString text;
};

class DiagnosticsCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QList<Alert> alerts;
    QStringList revealed;
    QStringList offered;
    bool fileManagerAnswers = true;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Logs and reports of this test only.
        qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    }

    DiagnosticsCommands::Environment environment()
    {
        DiagnosticsCommands::Environment env;
        env.alert = [this](const QString& title, const QString& text) { alerts.append({title, text}); };
        env.reveal = [this](const QString& path, const std::function<void()>& whenNothingOpened) {
            revealed << path;
            if (!fileManagerAnswers)
                whenNothingOpened();
        };
        env.offerPath = [this](const QString& path) { offered << path; };
        env.feedbackAddress = QStringLiteral("help@example.org");
        env.homePage = QString();
        return env;
    }

    // An xdg-email that writes its arguments into a file.
    QString fakeMailTool(int status)
    {
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString script = bin + QStringLiteral("/xdg-email");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                       .arg(dir.filePath(QStringLiteral("mail-args")))
                       .arg(status)
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bin;
    }
};

} // namespace

// With a mail program set, xdg-email gets the mailto link; without one, or
// without xdg-email, an alert gives the address.
TEST_F(DiagnosticsCommandsTest, FeedbackOpensTheMailProgramElseTellsTheAddress)
{
    struct Case {
        bool handler;
        bool tool;
        bool opened;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        alerts.clear();
        QFile::remove(dir.filePath(QStringLiteral("mail-args")));
        DiagnosticsCommands::Environment env = environment();
        env.hasMailHandler = [c] { return c.handler; };
        env.searchPath = c.tool ? fakeMailTool(0) : dir.filePath(QStringLiteral("empty"));
        DiagnosticsCommands commands(env);
        QSignalSpy finished(&commands, &DiagnosticsCommands::feedbackFinished);
        commands.sendFeedback(nullptr);
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.opened);
        if (c.opened) {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("mail-args"))); }));
            QFile args(dir.filePath(QStringLiteral("mail-args")));
            ASSERT_TRUE(TestSupport::waitUntil([&] { return args.size() > 0; }));
            ASSERT_TRUE(args.open(QIODevice::ReadOnly));
            const QString link = QString::fromUtf8(args.readAll()).trimmed();
            EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:help@example.org?"))) << link.toStdString();
            EXPECT_TRUE(link.contains(QStringLiteral("?subject=")));
            EXPECT_FALSE(link.contains(QLatin1Char(' ')));
            EXPECT_TRUE(alerts.isEmpty());
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0].title, QStringLiteral("没能打开邮件程序"));
            EXPECT_EQ(alerts[0].text, QStringLiteral("请把问题描述和诊断 zip 发送到 help@example.org。"));
        }
    }
}

// A build without a feedback address tells where to report, its home page;
// with neither there is nowhere to report: the command is off and never
// names a made-up address.
TEST_F(DiagnosticsCommandsTest, WithoutAnAddressFeedbackPointsToTheHomePageOrIsOff)
{
    struct Row {
        const char* name;
        QString address;
        QString homePage;
        bool available;
        QString alert;
    } rows[] = {
        {"an address", QStringLiteral("help@example.org"), QStringLiteral("https://lumvex.example.org"), true, {}},
        {"a home page only", QString(), QStringLiteral("https://lumvex.example.org/issues"), true,
         QStringLiteral("请到 https://lumvex.example.org/issues 报告问题，可以附上用“帮助 › 导出诊断信息…”导出的 zip 文件。")},
        {"neither", QString(), QString(), false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        alerts.clear();
        DiagnosticsCommands::Environment env = environment();
        env.feedbackAddress = row.address;
        env.homePage = row.homePage;
        env.hasMailHandler = [] { return true; };
        env.searchPath = fakeMailTool(0);
        DiagnosticsCommands commands(env);
        EXPECT_EQ(commands.canSendFeedback(), row.available);
        if (!row.address.isEmpty())
            continue; // the mail: the test above
        QSignalSpy finished(&commands, &DiagnosticsCommands::feedbackFinished);
        commands.sendFeedback(nullptr);
        ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("mail-args"))));
        if (row.alert.isEmpty()) {
            EXPECT_TRUE(alerts.isEmpty());
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0].text, row.alert);
        }
    }
}

// The archive is written on the worker and revealed; a folder it cannot
// write into gives the alert and nothing at the chosen name; cancelling the
// dialog starts nothing.
TEST_F(DiagnosticsCommandsTest, ExportRevealsTheArchiveOrTellsWhy)
{
    const QString good = dir.filePath(QStringLiteral("out/诊断.zip"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // A folder that is gone by the time the archive is written.
    const QString bad = dir.filePath(QStringLiteral("gone/诊断.zip"));

    for (const QString& destination : {good, bad, QString()}) {
        alerts.clear();
        revealed.clear();
        DiagnosticsCommands::Environment env = environment();
        env.chooseDestination = [destination](QWidget*) { return destination; };
        DiagnosticsCommands commands(env);
        QSignalSpy finished(&commands, &DiagnosticsCommands::exportFinished);
        commands.exportInteractively(nullptr);
        if (destination.isEmpty()) {
            EXPECT_FALSE(commands.isExporting());
            EXPECT_FALSE(finished.wait(200));
            continue;
        }
        ASSERT_TRUE(finished.wait(20000));
        if (destination == good) {
            EXPECT_EQ(revealed, QStringList{good});
            EXPECT_TRUE(offered.isEmpty());
            EXPECT_GT(QFileInfo(good).size(), 0);
            EXPECT_TRUE(alerts.isEmpty());
        } else {
            EXPECT_TRUE(revealed.isEmpty());
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0].title, QStringLiteral("没能导出诊断信息"));
            // The reason as a sentence of its own, not a bare phrase.
            EXPECT_TRUE(alerts[0].text.startsWith(QStringLiteral("原因："))) << alerts[0].text.toStdString();
            EXPECT_TRUE(alerts[0].text.endsWith(QStringLiteral("。"))) << alerts[0].text.toStdString();
            EXPECT_GT(alerts[0].text.size(), 4);
            EXPECT_FALSE(QFileInfo::exists(bad));
        }
    }
}

// No file manager answers: the finished export names its file and offers
// its path to copy, in the box over the window by default.
TEST_F(DiagnosticsCommandsTest, ExportNamesTheFileWhereNoFileManagerAnswers)
{
    fileManagerAnswers = false;
    const QString target = dir.filePath(QStringLiteral("诊断.zip"));
    DiagnosticsCommands::Environment env = environment();
    env.chooseDestination = [target](QWidget*) { return target; };
    {
        DiagnosticsCommands commands(env);
        QSignalSpy finished(&commands, &DiagnosticsCommands::exportFinished);
        commands.exportInteractively(nullptr);
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(offered, QStringList{target});
    }

    env.offerPath = nullptr;
    DiagnosticsCommands commands(env);
    QSignalSpy finished(&commands, &DiagnosticsCommands::exportFinished);
    QString shownText;
    QString copyLabel;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        shownText = box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("拷贝路径")) {
                button->click();
                copyLabel = button->text();
            }
        }
        box->accept();
    });
    poll.start(20);
    QGuiApplication::clipboard()->clear();
    commands.exportInteractively(nullptr);
    ASSERT_TRUE(finished.wait(20000));
    // A long path may be wrapped after a separator.
    EXPECT_TRUE(QString(shownText).remove(QLatin1Char('\n')).contains(target)) << shownText.toStdString();
    EXPECT_EQ(copyLabel, QStringLiteral("已拷贝路径"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), target);
}

// The notice on a 1024 × 600 screen, in English and Traditional Chinese,
// for a path too long for one line: the box fits the screen, its title shows
// whole (on its label and, with room for a window manager's buttons, in a
// title bar), and the path breaks only right after a "/", each line within
// the label.
TEST_F(DiagnosticsCommandsTest, TheExportedNoticeShowsItsTitleWholeAndBreaksThePathAtSeparators)
{
    const QRect room(0, 0, 1024, 600);
    const QMargins frame(1, 30, 1, 1); // a window manager's title bar and border
    const QString path = QStringLiteral("/home/someone/Documents/Projects/Lumvex diagnostics for the team/2026-12/"
                                        "Lumvex-Diagnostics-20261214-171258.zip");
    struct Case {
        QLocale language;
        QString title;
    };
    const QList<Case> cases {
        {QLocale(QLocale::English), QStringLiteral("Diagnostics Exported")},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), QStringLiteral("診斷資訊已匯出")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.name().toStdString());
        Localization::installCatalog(c.language);
        std::unique_ptr<QMessageBox> box = DiagnosticsCommands::exportedNotice(path, nullptr);
        box->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(box->windowTitle(), c.title);
        EXPECT_TRUE(room.contains(QRect(QPoint(), box->size().grownBy(frame))))
            << box->width() << " × " << box->height();

        auto* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_GE(title->contentsRect().width(), title->fontMetrics().horizontalAdvance(c.title));
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(c.title) + 150);

        // Broken on screen only: the box's text stays the sentence.
        EXPECT_EQ(box->informativeText(), Localization::format("文件保存在 %@。", path));
        PathLabel* label = AlertPresenter::informativeLabel(*box);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), box->informativeText());
        const QString shown = label->lines(label->width());
        const QStringList lines = shown.split(u'\n');
        EXPECT_GT(lines.size(), 1) << shown.toStdString();
        for (const QString& line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
        // Read in order, the lines are the sentence; inside the path they
        // part only after a "/".
        const QString sentence = Localization::format("文件保存在 %@。", path);
        const qsizetype pathStart = sentence.indexOf(path);
        qsizetype at = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(sentence.mid(at, lines[i].size()), lines[i]);
            at += lines[i].size();
            if (i + 1 == lines.size())
                break;
            EXPECT_TRUE(at <= pathStart || at >= pathStart + path.size() || sentence.at(at - 1) == u'/')
                << "broken inside a name after " << lines[i].toStdString();
            while (at < sentence.size() && sentence.at(at) == u' ')
                ++at;
        }
        EXPECT_EQ(at, sentence.size());
    }
    Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
}

// Quitting cancels an export still running and waits for it: nothing is
// reported afterwards.
TEST_F(DiagnosticsCommandsTest, ShutdownJoinsARunningExport)
{
    DiagnosticsCommands::Environment env = environment();
    const QString target = dir.filePath(QStringLiteral("late.zip"));
    env.chooseDestination = [target](QWidget*) { return target; };
    DiagnosticsCommands commands(env);
    QSignalSpy finished(&commands, &DiagnosticsCommands::exportFinished);
    commands.exportInteractively(nullptr);
    commands.shutdown();
    QApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(commands.isExporting());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(revealed.isEmpty());
    // Nothing half-written beside the target.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
}
