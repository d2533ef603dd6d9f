/*
 * Tests the viewer's share menu and its send button from the user's side: which entries appear,
 * what triggering one hands on, and what the status line or checkmark shows afterwards. The share
 * tests work up from a real private message bus and a real child process to a scripted service
 * that answers at once. Each builds a button on the fixture's application state, waits for the
 * desktop services to be ready where those are used, then triggers an entry and reads the recorded
 * effect. The send button test needs neither state nor services, because it holds the completion
 * callbacks and the clock itself.
 */
#include "App/State/AppStateTestSupport.h"
#include "Platform/PrivateBus.h"
#include "TestSupport.h"
#include "Views/Viewer/SendButton.h"
#include "Views/Viewer/ShareButton.h"
#include "Views/Viewer/ShareServices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// A stand-in for the desktop's OpenURI portal: its version, and what
// OpenFile was handed.
class FakeOpenUriPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeOpenUriPortal(uint version) : m_version(version) {}
    uint version() const { return m_version; }

    struct Call {
        QString parent;
        QByteArray bytes;     // read through the descriptor
        bool readOnly = false;
        QVariantMap options;
    };
    QList<Call> calls;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString& parent, const QDBusUnixFileDescriptor& fd, const QVariantMap& options)
    {
        // `bytes` and `readOnly` start out empty and false, so a call with an invalid descriptor
        // is still recorded but fails the checks on both.
        Call call{parent, {}, false, options};
        if (fd.isValid()) {
            // The access mode is a field within the flags, and O_RDONLY is zero on Linux, so it
            // has to be masked out and compared rather than tested as a bit.
            call.readOnly = (::fcntl(fd.fileDescriptor(), F_GETFL) & O_ACCMODE) == O_RDONLY;
            char buffer[256];
            // Reading at offset 0 finds the content wherever the file position stands and leaves
            // that position alone. It must happen during the call, since the descriptor belongs to
            // `fd`. The 256 bytes are ample for the 13 the fixture writes.
            const ssize_t n = ::pread(fd.fileDescriptor(), buffer, sizeof buffer, 0);
            if (n > 0)
                call.bytes = QByteArray(buffer, int(n));
        }
        calls << call;
        // The handle is a fixed path and no response signal follows it, so the caller only ever
        // learns that the call itself succeeded.
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t"));
    }

private:
    uint m_version;
};

// A clock the test moves: what the button asks to run later runs when the
// test has moved the clock past it, in the order it fell due.
struct SteppedClock {
    qint64 now = 0;
    // Pairs of absolute due time and callback: a delay of 1500 asked for when `now` is 700 is
    // stored as 2200.
    std::vector<std::pair<qint64, std::function<void()>>> due;

    SendButton::Delay delay()
    {
        // The function keeps a pointer to this clock, so the clock must not be moved or copied in
        // place of the original once it is handed out.
        return [this](int milliseconds, std::function<void()> then) {
            due.emplace_back(now + milliseconds, std::move(then));
        };
    }
    void advance(qint64 milliseconds)
    {
        now += milliseconds;
        // The stable sort keeps callbacks with the same due time in the order they were requested.
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        while (!due.empty() && due.front().first <= now) {
            // The callback is taken out and its entry erased before it runs, because it may ask
            // for another delay, and growing `due` would invalidate a reference into it.
            const auto then = std::move(due.front().second);
            due.erase(due.begin());
            then();
        }
    }
};

// Share services with every entry, or none, for the button alone.
class ScriptedShareServices : public ShareServices {
public:
    bool openWithAvailable = false;
    bool mailAvailable = false;
    bool answer = true;
    QStringList opened;
    QStringList mailed;

    bool canOpenWith() const override { return openWithAvailable; }
    void openWith(const QString& path, const QString&, Done done) override
    {
        opened << path;
        // Answers before returning, so a test can check the outcome straight after the trigger
        // without running the event loop.
        done(answer);
    }
    bool canMail() const override { return mailAvailable; }
    void mail(const QString& path, Done done) override
    {
        mailed << path;
        done(answer);
    }
};

// Used before asserting that no message appeared. Several passes let work that was queued by one
// pass run in the next, but it does not wait for events still to come.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Separators are listed as "-", so an exact comparison also fails on an unexpected separator.
QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QAction* entry(const QMenu& menu, const QString& title)
{
    for (QAction* a : menu.actions()) {
        if (a->text() == title)
            return a;
    }
    ADD_FAILURE() << "no entry " << title.toStdString();
    return nullptr;
}

// A PATH folder holding a stand-in xdg-email that records its arguments and
// ends with `status`.
QString fakeMailTool(const QTemporaryDir& dir, int status)
{
    const QString folder = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(folder);
    const QString script = folder + QStringLiteral("/xdg-email");
    // The doubled backslash leaves `\n` for the shell's printf to interpret, which puts each
    // argument on its own line. With status 3 the script ends in `exit 3`. The record goes beside
    // the bin folder, not into it.
    writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                          .arg(dir.filePath(QStringLiteral("mail-args")))
                          .arg(status)
                          .toUtf8());
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

class ShareButtonTest : public AppStateFixture {
protected:
    std::unique_ptr<AppState> state;
    QString file;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        state = std::make_unique<AppState>(dependencies());
        // The non-ASCII name carries through to the tests: the mail arguments are compared as
        // UTF-8, and the refusal message must show just this last part of the path.
        file = path(QStringLiteral("photos/海边.jpg"));
        writeFile(file, "picture bytes");
        // Copy and reveal act on listed files.
        navigateAndWait(*state, path(QStringLiteral("photos")));
    }

    // Declared after `state`, so it is destroyed first, as it is built on that state. Each call to
    // menuWith replaces the previous button.
    std::unique_ptr<ShareButton> button;

    // The menu a button shows for `file` with `services`.
    QMenu* menuWith(ShareServices& services)
    {
        button = std::make_unique<ShareButton>(*state, services);
        button->setPath(file);
        return button->makeMenu();
    }
};

const QString openWith = QStringLiteral("用其他应用打开…");
const QString mail = QStringLiteral("通过邮件发送…");
const QString copyFile = QStringLiteral("拷贝文件");
const QString reveal = QStringLiteral("在文件管理器中显示");

} // namespace

TEST_F(ShareButtonTest, TheDesktopsPortalOpensTheFileReadOnlyAndAsks)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    struct Case {
        std::optional<uint> version; // none: no portal on the bus
        bool offered;
    };
    // Versions 2 and 3 sit on either side of the point where the entry starts to be offered; the
    // last case has a bus but no portal on it.
    for (const Case c : {Case{3, true}, Case{4, true}, Case{2, false}, Case{std::nullopt, false}}) {
        PrivateBus bus;
        ASSERT_TRUE(bus.start());
        // Qt keeps connections by name for the whole process, so each case gets its own, such as
        // "fake-openuri-3" and "fake-openuri-3-client".
        const QString serviceName = QStringLiteral("fake-openuri-%1").arg(c.version.value_or(0));
        QDBusConnection service = QDBusConnection::connectToBus(bus.address, serviceName);
        FakeOpenUriPortal portal(c.version.value_or(0));
        if (c.version) {
            // The object is exported before the service name is claimed, so whoever sees the name
            // can already reach the object.
            ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
            ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        }
        const QString clientName = serviceName + QStringLiteral("-client");
        {
            DesktopShareServices services(QDBusConnection::connectToBus(bus.address, clientName), QString());
            ASSERT_TRUE(waitUntil([&] { return services.isReady(); }));
            EXPECT_EQ(services.canOpenWith(), c.offered);
            const auto menu = menuWith(services);
            EXPECT_EQ(titles(*menu).contains(openWith), c.offered);
            if (c.offered) {
                entry(*menu, openWith)->trigger();
                // The fake portal lives in this same process, so the event loop has to run for the
                // call to reach it.
                ASSERT_TRUE(waitUntil([&] { return portal.calls.size() == 1; }));
                const FakeOpenUriPortal::Call& call = portal.calls.first();
                EXPECT_EQ(call.parent, QString()); // no X11 window offscreen
                EXPECT_TRUE(call.readOnly);
                EXPECT_EQ(call.bytes, QByteArray("picture bytes"));
                EXPECT_EQ(call.options.value(QStringLiteral("ask")), QVariant(true));
                settle();
                EXPECT_FALSE(state->statusMessage().has_value());
            }
        }
        // Qt holds a named connection until it is disconnected by name. This comes after the inner
        // scope, when the services using the client connection are gone.
        QDBusConnection::disconnectFromBus(clientName);
        QDBusConnection::disconnectFromBus(serviceName);
    }
}

TEST_F(ShareButtonTest, MailGoesThroughXdgEmailWhenItIsThere)
{
    QTemporaryDir tools;
    // No connection was made under this name, so the object is disconnected and the open-with
    // entry is absent from the lists expected below.
    const QDBusConnection noBus(QStringLiteral("none"));

    // Found and succeeding: the file attached, nothing to report.
    {
        DesktopShareServices services(noBus, fakeMailTool(tools, 0));
        ASSERT_TRUE(waitUntil([&] { return services.isReady(); }));
        const auto menu = menuWith(services);
        EXPECT_EQ(titles(*menu), (QStringList{mail, copyFile, reveal}));
        entry(*menu, mail)->trigger();
        // The stand-in tool writes its arguments a line at a time.
        const QByteArray expected = ("--attach\n" + file + "\n").toUtf8();
        // Polls for the whole text, since the file can exist while only partly written. The result
        // is ignored because the comparison that follows reports the difference.
        waitUntil([&] { return readFile(tools.filePath(QStringLiteral("mail-args"))) == expected; });
        EXPECT_EQ(readFile(tools.filePath(QStringLiteral("mail-args"))), expected);
        settle();
        EXPECT_FALSE(state->statusMessage().has_value());
    }
    // Failing: the status line says so.
    {
        QTemporaryDir failing;
        DesktopShareServices services(noBus, fakeMailTool(failing, 3));
        ASSERT_TRUE(waitUntil([&] { return services.isReady(); }));
        entry(*menuWith(services), mail)->trigger();
        // The successful run above left no message, so one appearing now comes from the failing
        // tool.
        ASSERT_TRUE(waitUntil([&] { return state->statusMessage().has_value(); }));
        EXPECT_EQ(*state->statusMessage(), QStringLiteral("无法打开邮件程序"));
    }
    // Neither portal nor xdg-email: copy and reveal remain, and work.
    {
        QTemporaryDir empty;
        DesktopShareServices services(noBus, empty.path());
        ASSERT_TRUE(waitUntil([&] { return services.isReady(); }));
        const auto menu = menuWith(services);
        EXPECT_EQ(titles(*menu), (QStringList{copyFile, reveal}));
        // Reveal and copy are checked without waiting, so both must take effect within the
        // trigger.
        entry(*menu, reveal)->trigger();
        EXPECT_EQ(desktop.revealed, QStringList{file});
        entry(*menu, copyFile)->trigger();
        EXPECT_EQ(pasteboard.files(), QStringList{file});
    }
}

TEST_F(ShareButtonTest, PressingShowsTheMenuAboveTheButton)
{
    ScriptedShareServices services;
    services.openWithAvailable = true;
    services.mailAvailable = true;
    // Makes openWith report failure, which leads to the status message checked at the end.
    services.answer = false;
    QWidget host;
    host.resize(300, 300);
    auto* button = new ShareButton(*state, services, &host);
    button->setPath(file);
    button->move(100, 200);
    host.show();
    QStringList shown;
    QPoint at;
    // The presenter receives the menu in place of a popup on screen, and the entry is triggered in
    // here while the menu is sure to exist.
    button->setMenuPresenter([&](QMenu& menu, const QPoint& global) {
        shown = titles(menu);
        at = global;
        entry(menu, openWith)->trigger();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{openWith, mail, copyFile, reveal}));
    // The anchor is the button's top left corner: with the host's origin at (0, 0) on screen it
    // would be (100, 200).
    EXPECT_EQ(at, button->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(services.opened, QStringList{file});
    // The portal refused: the status line names the file.
    EXPECT_EQ(state->statusMessage().value_or(QString()), QStringLiteral("无法打开：海边.jpg"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("分享"));
}

TEST(SendButton, ChecksOnSuccessAndIgnoresPressesWhileSending)
{
    SendButton button;
    SteppedClock clock;
    button.setDelay(clock.delay());
    // Holding the callbacks lets the test decide when each send ends and whether it succeeded.
    std::vector<std::function<void(bool)>> pending;
    int sends = 0;
    button.setAction([&](std::function<void(bool)> done) {
        ++sends;
        pending.push_back(std::move(done));
        return true;
    });
    button.click();
    button.click(); // still sending: ignored
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(button.isSending());

    // A refused copy shows no checkmark and frees the button.
    pending.back()(false);
    EXPECT_FALSE(button.isSending());
    EXPECT_FALSE(button.showsCheckmark());

    button.click();
    ASSERT_EQ(sends, 2);
    pending.back()(true);
    EXPECT_TRUE(button.showsCheckmark());
    // A second success a moment later does not postpone the first reset:
    // the checkmark goes 1.5 s after the first, not after the second.
    clock.advance(700);
    EXPECT_TRUE(button.showsCheckmark());
    button.click();
    pending.back()(true);
    // With the 1500 ms checkmark this moves the clock by 799, from 700 to 1499, one short of the
    // first reset. The second success at 700 would, had it restarted the wait, keep the mark until
    // 2200.
    clock.advance(SendButton::checkmarkMilliseconds - 700 - 1);
    EXPECT_TRUE(button.showsCheckmark());
    clock.advance(1);
    EXPECT_FALSE(button.showsCheckmark());

    // An action that cannot start leaves the button free.
    button.setAction([](std::function<void(bool)>) { return false; });
    button.click();
    EXPECT_FALSE(button.isSending());
    EXPECT_EQ(button.toolTip(), QStringLiteral("发送：复制图片，到聊天窗口按 Ctrl+V 粘贴"));
}

#include "ShareButtonTests.moc"
