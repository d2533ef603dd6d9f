/*
 * Checks how navigateToTypedPath turns typed text into a folder to show, or into a message when it
 * names none. The fixture points HOME at a small made-up tree, so "~" and relative paths have
 * known results. The table tests give each case a new state and first navigate it to a starting
 * folder, since relative text depends on the folder shown. An accepted path changes the current
 * folder within the call and starts a scan that ends later; a refused one leaves the folder as it
 * was. The last test is apart from this and covers the change signal of the batch watermark flag.
 */
#include "App/State/AppStateTestSupport.h"

#include <QSignalSpy>
#include <QUrl>

#include <unistd.h>

using namespace TestSupport;

namespace {

class TypedPathFixture : public AppStateFixture {
protected:
    QString home;
    QString pics;
    QString other;
    QByteArray savedHome;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        // Read before qputenv below overwrites it, as TearDown needs the old value.
        savedHome = qgetenv("HOME");
        home = makeFolder(QStringLiteral("home"));
        pics = makeFolder(QStringLiteral("home/Pics"), {QStringLiteral("one.jpg")});
        other = makeFolder(QStringLiteral("home/Other"), {QStringLiteral("two.jpg")});
        // A space and Chinese characters in one path, so the file URI for it has to be
        // percent-escaped and decoded again.
        makeFolder(QStringLiteral("home/My Pics/旅行"));
        qputenv("HOME", home.toUtf8());
    }
    // The environment belongs to the whole process. Without this, later tests would resolve "~" to
    // a folder of this test.
    void TearDown() override { qputenv("HOME", savedHome); }
};

} // namespace

TEST_F(TypedPathFixture, ResolvesAndCleansWhatTheUserTypes)
{
    struct Case {
        const char* name;
        QString typed;
        // Expected in cleaned form: no slash at the end, no doubled slashes, no "." or ".." parts.
        QString opens;
    } cases[] = {
        {"tilde", QStringLiteral("~"), home},
        {"tilde slash", QStringLiteral(" ~/Pics/ \n"), pics},
        {"parent from the shown folder", QStringLiteral("../Other"), other},
        {"relative from the shown folder", QStringLiteral("."), pics},
        {"doubled slashes and dots", QStringLiteral("/") + home + QStringLiteral("/./Other//"), other},
        {"file URI", QUrl::fromLocalFile(other).toString(), other},
        {"file URI on localhost", QStringLiteral("file://localhost") + other, other},
        {"file URI, escaped", QUrl::fromLocalFile(home + QStringLiteral("/My Pics/旅行")).toString(QUrl::FullyEncoded),
         home + QStringLiteral("/My Pics/旅行")},
        {"Chinese names", QStringLiteral("~/My Pics/旅行"), home + QStringLiteral("/My Pics/旅行")},
    };
    // With Pics shown, "../Other" is read as home/Pics/../Other and cleaned to home/Other. In "
    // ~/Pics/ \n" the blanks and the line break around the text are dropped first, then "~"
    // becomes HOME, then the last slash goes.
    for (const Case& c : cases) {
        AppState state(dependencies());
        navigateAndWait(state, pics);
        const AppState::TypedPathResult result = state.navigateToTypedPath(c.typed);
        EXPECT_TRUE(result.opened) << c.name << ": " << result.error.toStdString();
        EXPECT_TRUE(result.error.isEmpty()) << c.name;
        EXPECT_EQ(state.currentFolder(), c.opens) << c.name;
        // Lets the scan started by the open end before the state is destroyed at the end of the
        // round.
        waitForScan(state);
    }
}

TEST_F(TypedPathFixture, WhatNamesNoFolderStaysAtTheBarWithItsMessage)
{
    const QString longText = QString(100 * 1024, QLatin1Char('x'));
    struct Case {
        const char* name;
        QString typed;
        QString message; // empty: the whole message is checked by length only
    } cases[] = {
        {"typo", QStringLiteral("~/Picz"), QStringLiteral("找不到路径：~/Picz")},
        {"another user's home", QStringLiteral("~bob/x"), QStringLiteral("找不到路径：~bob/x")},
        {"another scheme", QStringLiteral("smb://host/x"), QStringLiteral("找不到路径：smb://host/x")},
        {"file URI of another host", QStringLiteral("file://server") + pics, QStringLiteral("找不到路径：file://server") + pics},
        {"line break inside", QStringLiteral("Pi\ncs"), QStringLiteral("找不到路径：Pi\uFFFDcs")},
        // A NUL must never reach a system call, where it would end the path.
        {"NUL after a real folder", pics + QChar(0) + QStringLiteral("/x"), QString()},
        {"escaped NUL in a file URI", QUrl::fromLocalFile(pics).toString() + QStringLiteral("%00x"), QString()},
        {"100 kB of text", longText, QString()},
    };
    // "~bob" is not expanded, and a file URI counts as local with no host or with localhost, not
    // with "server". A line break inside the text is replaced by U+FFFD, where one at the end was
    // simply trimmed in the test above.
    for (const Case& c : cases) {
        AppState state(dependencies());
        // Starts in Other, not Pics. If the text were cut at the NUL, the rest would be the real
        // folder Pics, and the current folder would show that it had been opened.
        navigateAndWait(state, other);
        const AppState::TypedPathResult result = state.navigateToTypedPath(c.typed);
        EXPECT_FALSE(result.opened) << c.name;
        EXPECT_EQ(state.currentFolder(), other) << c.name;
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("找不到路径："))) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.error, c.message) << c.name;
        }
        // Quoted on one line and middle-elided, never the whole paste.
        EXPECT_LE(result.error.size(), 100) << c.name;
        EXPECT_FALSE(result.error.contains(QLatin1Char('\n'))) << c.name;
        EXPECT_FALSE(result.error.contains(QChar(0))) << c.name;
        // The status line says the same.
        EXPECT_EQ(state.statusMessage(), result.error) << c.name;
    }
    // The elided quote keeps both ends of what was typed.
    AppState state(dependencies());
    // Different text at each end of 102400 x's shows which parts the shortened message keeps. The
    // path is absolute, so it does not matter that this state shows no folder.
    const QString typed = QStringLiteral("/start") + longText + QStringLiteral("end");
    const QString error = state.navigateToTypedPath(typed).error;
    EXPECT_TRUE(error.startsWith(QStringLiteral("找不到路径：/start"))) << error.left(40).toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("end")));
    // U+2026 is the ellipsis that stands for the part cut out.
    EXPECT_TRUE(error.contains(QChar(0x2026)));
}

TEST_F(TypedPathFixture, BlankTextDoesNothingAndSaysNothing)
{
    AppState state(dependencies());
    navigateAndWait(state, pics);
    // Blank text is a third outcome: opened is false, but error is empty too. A caller must
    // therefore look at error, not only at opened, before it shows a failure.
    for (const QString& typed : {QString(), QStringLiteral("   "), QStringLiteral(" \t\n ")}) {
        const AppState::TypedPathResult result = state.navigateToTypedPath(typed);
        EXPECT_FALSE(result.opened);
        EXPECT_TRUE(result.error.isEmpty());
    }
    EXPECT_FALSE(state.statusMessage());
    EXPECT_EQ(state.currentFolder(), pics);
    // No history entry is made here, and the first navigation, which had no folder to go back to,
    // made none either.
    EXPECT_TRUE(state.backStack().isEmpty());
}

TEST_F(TypedPathFixture, RelativePathsWithNothingShownResolveAgainstHomeNotTheWorkingDirectory)
{
    // OnlyHere can be found just from the working directory and Pics just from HOME, so the two
    // calls below tell which base was used.
    const QString work = makeFolder(QStringLiteral("work/OnlyHere"));
    const QString savedWorkingDirectory = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("work"))));

    AppState state(dependencies());
    ASSERT_FALSE(state.currentFolder());
    EXPECT_FALSE(state.navigateToTypedPath(QStringLiteral("OnlyHere")).opened);
    EXPECT_TRUE(state.navigateToTypedPath(QStringLiteral("Pics")).opened);
    EXPECT_EQ(state.currentFolder(), pics);
    waitForScan(state);
    // The working directory is shared by the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(savedWorkingDirectory);
}

TEST_F(TypedPathFixture, AFileOpensItsFolderWithTheFileSelected)
{
    AppState state(dependencies());
    navigateAndWait(state, pics);
    EXPECT_TRUE(state.navigateToTypedPath(QStringLiteral("../Other/two.jpg")).opened);
    EXPECT_EQ(state.currentFolder(), other);
    // Selection and focus are checked after the scan, since the file has to be in the list before
    // it can be selected.
    waitForScan(state);
    EXPECT_EQ(state.selection(), QSet<QString>{other + QStringLiteral("/two.jpg")});
    EXPECT_EQ(state.focusedID(), other + QStringLiteral("/two.jpg"));
}

TEST_F(TypedPathFixture, AnUnreadableFolderIsRefusedWithItsOwnMessage)
{
    // A process that may override permissions could open the locked folder, and the test would
    // prove nothing.
    ASSERT_TRUE(TestSupport::permissionsBind()) << "the test program drops the capabilities that override permissions";
    const QString locked = makeFolder(QStringLiteral("home/Locked"), {QStringLiteral("a.jpg")});
    // An empty permission set: even the owner may not list or enter the folder.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    AppState state(dependencies());
    navigateAndWait(state, pics);

    const AppState::TypedPathResult folder = state.navigateToTypedPath(locked);
    EXPECT_FALSE(folder.opened);
    EXPECT_EQ(folder.error, QStringLiteral("没有权限打开这个文件夹：") + locked);
    // A file inside the locked folder is refused as well, and the state stays in Pics.
    const AppState::TypedPathResult file = state.navigateToTypedPath(locked + QStringLiteral("/a.jpg"));
    EXPECT_FALSE(file.opened);
    EXPECT_EQ(state.currentFolder(), pics);
    // Gives the owner access again, so the folder and its file can be deleted afterwards.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(AppStateFixture, BatchWatermarkFlagAnnouncesOnlyRealChanges)
{
    AppState state(dependencies());
    QSignalSpy spy(&state, &AppState::batchStartsWithWatermarkChanged);
    state.setBatchStartsWithWatermark(false);
    EXPECT_EQ(spy.count(), 0);
    // The flag starts as false, so of the three calls this one alone changes it, and the spy
    // counts one signal.
    state.setBatchStartsWithWatermark(true);
    state.setBatchStartsWithWatermark(true);
    EXPECT_TRUE(state.batchStartsWithWatermark());
    EXPECT_EQ(spy.count(), 1);
}
