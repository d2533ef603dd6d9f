/*
 * Drives the default viewer section against an in-memory table of MIME defaults instead of the
 * desktop's own. Each test prepares the table, builds a section through the fixture and compares
 * its labels, button and error with the table's content. Reads and changes finish asynchronously,
 * so a test calls waitForWork() before it looks at their result.
 */
#include "Views/Settings/FakeMimeDefaults.h"
#include "Views/Settings/DefaultViewerSection.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class DefaultViewerSectionTest : public ::testing::Test {
protected:
    // Shared between the fixture and the fake backends the section creates, so the test sees their
    // changes and can alter the table while a section exists.
    std::shared_ptr<MimeTable> table = std::make_shared<MimeTable>();
    QStringList types = DefaultViewer::imageTypes();

    std::unique_ptr<DefaultViewerSection> make()
    {
        // The factory captures its own shared pointer rather than the fixture, so the table lives
        // as long as the section may call it.
        auto shared = table;
        auto section = std::make_unique<DefaultViewerSection>(
            [shared] { return std::make_unique<FakeMimeDefaults>(shared); });
        // The first read of the table is finished when the section is returned, so the table must
        // be prepared before make() is called.
        section->waitForWork();
        return section;
    }
    // Gives the first count types to Lumvex and the rest to the other program, replacing earlier
    // entries. With ours(2), types[0] and types[1] are Lumvex's; 0 leaves it none, types.size()
    // gives it all.
    void ours(int count, const QString& others = QStringLiteral("org.gnome.eog.desktop"))
    {
        QMutexLocker lock(&table->mutex);
        table->defaults.clear();
        for (int i = 0; i < types.size(); ++i)
            table->defaults.insert(types[i], i < count ? QStringLiteral("lumvex.desktop") : others);
    }
};

} // namespace

// The status line and the button for each state of the desktop.
TEST_F(DefaultViewerSectionTest, StatusLineAndButtonByState)
{
    const int total = int(types.size());
    // The JPEG line below shows this display name, not the desktop id the table stores.
    table->names.insert(QStringLiteral("org.gnome.eog.desktop"), QStringLiteral("图像查看器"));
    struct Case {
        int ours;
        bool installed;
        bool jpegHandler;
        QString text;
        bool enabled;
    };
    const QList<Case> cases{
        {total, true, true, QStringLiteral("已是默认看图软件"), false},
        {3, true, true, QStringLiteral("部分格式已用 Lumvex 打开（3 / %1）").arg(total), true},
        {0, true, true, QStringLiteral("JPEG 当前用“图像查看器”打开"), true},
        {0, true, false, QStringLiteral("还不是默认看图软件"), true},
        // Not installed: never "already the default", whatever the ids say.
        {total, false, true,
         QStringLiteral("Lumvex 还没有安装到系统（找不到 lumvex.desktop），不能设为默认看图软件。"), false},
    };
    for (const Case& c : cases) {
        ours(c.ours);
        table->installed = c.installed;
        // Emptied after ours() has filled it, so no type has a handler and there is no program to
        // name for JPEG.
        if (!c.jpegHandler)
            table->defaults.clear();
        auto section = make();
        EXPECT_EQ(section->statusLabel()->text(), c.text);
        EXPECT_EQ(section->makeDefaultButton()->isEnabled(), c.enabled) << c.text.toStdString();
    }
}

// A change touches only the types not yet ours, goes on after a failure and
// shows the first one; a second click retries only what is missing.
TEST_F(DefaultViewerSectionTest, ChangeSkipsOwnTypesAndReportsTheFirstFailure)
{
    ours(2);
    // Only these two types fail. The error expected below is the one for image/webp, so that type
    // has to be tried before image/gif.
    table->failures.insert(QStringLiteral("image/webp"), QStringLiteral("权限不够"));
    table->failures.insert(QStringLiteral("image/gif"), QStringLiteral("磁盘已满"));
    auto section = make();
    section->makeDefaultButton()->click();
    EXPECT_FALSE(section->makeDefaultButton()->isEnabled()) << "disabled while changing";
    section->waitForWork();
    EXPECT_FALSE(table->changed.contains(types[0]));
    EXPECT_FALSE(table->changed.contains(types[1]));
    // Attempts are recorded even when they fail. With ten types, two are already Lumvex's, eight
    // are tried, two of those fail, and the status then counts eight of ten.
    EXPECT_EQ(table->changed.size(), types.size() - 2);
    ASSERT_TRUE(section->errorMessage());
    EXPECT_EQ(*section->errorMessage(), QStringLiteral("没有全部改成功：权限不够"));
    EXPECT_TRUE(section->errorLabel()->isVisibleTo(section.get()));
    EXPECT_EQ(section->statusLabel()->text(),
              QStringLiteral("部分格式已用 Lumvex 打开（%1 / %2）").arg(types.size() - 2).arg(types.size()));

    table->failures.clear();
    // Emptied so that the list compared below holds the second click's attempts alone.
    table->changed.clear();
    section->makeDefaultButton()->click();
    section->waitForWork();
    EXPECT_EQ(table->changed, (QStringList{QStringLiteral("image/webp"), QStringLiteral("image/gif")}));
    EXPECT_FALSE(section->errorMessage());
    EXPECT_FALSE(section->errorLabel()->isVisibleTo(section.get()));
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("已是默认看图软件"));
    EXPECT_FALSE(section->makeDefaultButton()->isEnabled());
}

// An associations file that could not be kept whole changes nothing.
TEST_F(DefaultViewerSectionTest, RefusedChangeTouchesNothing)
{
    ours(0);
    // Unlike an entry in failures, which stops a single type, this stops the change before any
    // type is tried.
    table->refusal = QStringLiteral("mimeapps.list 无法读取，未改动");
    auto section = make();
    section->makeDefaultButton()->click();
    section->waitForWork();
    EXPECT_TRUE(table->changed.isEmpty());
    EXPECT_EQ(section->errorMessage(), QStringLiteral("没有全部改成功：mimeapps.list 无法读取，未改动"));
}

// Coming back to the application reads the defaults again.
TEST_F(DefaultViewerSectionTest, ApplicationActiveRefreshesTheStatus)
{
    ours(0);
    auto section = make();
    EXPECT_EQ(section->status()->defaultCount, 0);
    // Changes the table behind the section's back; its status still holds the count of 0 read
    // earlier.
    ours(int(types.size()));
    // Emits the application's signal by name, since the test cannot really switch programs. The
    // new read it starts is awaited before the checks.
    QMetaObject::invokeMethod(qApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    section->waitForWork();
    EXPECT_EQ(section->status()->defaultCount, int(types.size()));
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("已是默认看图软件"));
}
