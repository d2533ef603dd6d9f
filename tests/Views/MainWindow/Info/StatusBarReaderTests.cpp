#include "App/State/AppStateTestSupport.h"

#include "Gate.h"
#include "Platform/PosixFile.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/MainWindow/Clay/ClayStatusPill.h"
#include "Views/MainWindow/Info/StatusBarView.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

using namespace TestSupport;

// Named: in a batched build these helpers meet their namesakes of the other tests.
namespace statusBarReader {

// The listing of `heldFolder` waits for this gate as it starts.
Gate* heldGate = nullptr;
QString heldFolder;

void holdingListing(const QString& path)
{
    if (heldGate && path == heldFolder)
        heldGate->pass();
}

// What a reader hears from a status bar, in a shown window over a listed
// folder of three photos.
class StatusBarReaderTest : public AppStateFixture {
protected:
    QString folder;
    std::unique_ptr<AppState> state;
    QWidget window;
    StatusBarView* bar = nullptr;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"),
                                                       QStringLiteral("p3.jpg")});
        state = std::make_unique<AppState>(dependencies());
        navigateAndWait(*state, folder);
        auto* layout = new QVBoxLayout(&window);
        layout->addStretch(1);
        bar = new StatusBarView(*state, &window);
        layout->addWidget(bar);
        window.resize(600, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        ASSERT_EQ(bar->statusText(), QStringLiteral("共 3 项"));
    }

    void TearDown() override
    {
        window.hide();
        // The views go before the state they show.
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        state.reset();
        AppStateFixture::TearDown();
    }

    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QString path(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }

    // The names heard from `part`, and whether each came while it showed.
    static QStringList namesFrom(const AccessibilityTest::Listener& listener, const QObject* part)
    {
        QStringList names;
        for (const auto& h : listener.heard()) {
            if (h.object == part && h.type == QAccessible::NameChanged)
                names << (h.shown ? h.name : QStringLiteral("(hidden) ") + h.name);
        }
        return names;
    }
};


// The folder watch lists the shown folder again after every write: its
// count and words stay, and a reader hears nothing. Only a listing that runs
// long says so, once, and the counts come back as it ends.
TEST_F(StatusBarReaderTest, ARescanOfTheListedFolderKeepsItsWords)
{
    AccessibilityTest::Listener listener;
    state->refreshShownPlace();
    ASSERT_TRUE(state->isScanning());
    settle();
    EXPECT_EQ(bar->statusText(), QStringLiteral("共 3 项"));
    waitForScan(*state);
    settle();
    EXPECT_EQ(bar->statusText(), QStringLiteral("共 3 项"));
    EXPECT_EQ(namesFrom(listener, bar), QStringList());

    Gate gate;
    heldGate = &gate;
    heldFolder = folder;
    PosixFile::setProbeHook(holdingListing);
    const auto release = qScopeGuard([&] {
        gate.open();
        PosixFile::setProbeHook(nullptr);
        heldGate = nullptr;
    });
    writeFile(path("p4.jpg"));
    state->refreshShownPlace();
    settle();
    EXPECT_EQ(bar->statusText(), QStringLiteral("共 3 项"));
    ASSERT_TRUE(waitUntil([&] { return bar->statusText() == QStringLiteral("正在扫描…"); }))
        << "a long listing never said so";
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return bar->statusText() == QStringLiteral("共 4 项"); }));
    EXPECT_EQ(namesFrom(listener, bar), (QStringList{QStringLiteral("正在扫描…"), QStringLiteral("共 4 项")}));
}

// Inputs that leave the words as they were (one file selected, the search
// field holding only spaces, the same message again) tell nothing; words
// that change are told once; a quick listing is heard as its counts.
TEST_F(StatusBarReaderTest, TheSameWordsAreToldOnce)
{
    AccessibilityTest::Listener listener;
    const struct {
        const char* step;
        std::function<void()> act;
        QStringList heard;
    } steps[] = {
        {"one file selected", [&] { state->setSelection({path("p1.jpg")}); }, {}},
        {"spaces in the search field", [&] { state->setSearchText(QStringLiteral("  ")); }, {}},
        {"two files selected", [&] { state->setSelection({path("p1.jpg"), path("p2.jpg")}); },
         {QStringLiteral("共 3 项 · 已选 2 项")}},
        {"a message", [&] { state->showStatus(QStringLiteral("已拷贝 2 项")); },
         {QStringLiteral("共 3 项 · 已选 2 项 · 已拷贝 2 项")}},
        {"the same message again", [&] { state->showStatus(QStringLiteral("已拷贝 2 项")); }, {}},
        {"back to one", [&] { state->setSelection({path("p2.jpg")}); },
         {QStringLiteral("共 3 项 · 已拷贝 2 项")}},
        {"and none", [&] { state->setSelection({}); }, {}},
        {"a folder listed quickly: its counts, not the listing", [&] {
             navigateAndWait(*state, makeFolder(QStringLiteral("Two"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
         },
         {QStringLiteral("共 2 项 · 已拷贝 2 项")}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        listener.clear();
        s.act();
        settle();
        EXPECT_EQ(namesFrom(listener, bar), s.heard);
    }
}

// Out of sight a status bar tells nothing; it reads its words as it shows,
// told once if a reader has not heard them. The Classic line hides behind
// the viewer; Clay's pill is away while there is no message.
TEST_F(StatusBarReaderTest, AHiddenBarTellsNothingAndReadsRightAsItShows)
{
    auto* pill = new ClayStatusPill(*state, &window);
    pill->place(QRect(0, 0, 600, 150));
    settle();
    ASSERT_TRUE(pill->isHidden());
    const auto nameOf = [](QWidget* w) { return AccessibilityTest::name(AccessibilityTest::of(w)); };
    AccessibilityTest::Listener listener;

    // The Classic line.
    bar->hide();
    state->setSelection({path("p1.jpg"), path("p3.jpg")});
    settle();
    EXPECT_EQ(namesFrom(listener, bar), QStringList());
    bar->show();
    settle();
    EXPECT_EQ(nameOf(bar), QStringLiteral("共 3 项 · 已选 2 项"));
    EXPECT_EQ(namesFrom(listener, bar), QStringList{QStringLiteral("共 3 项 · 已选 2 项")});
    // Hidden and shown again with the words a reader heard: nothing to tell.
    listener.clear();
    bar->hide();
    bar->show();
    settle();
    EXPECT_EQ(namesFrom(listener, bar), QStringList());

    // Clay's pill: it comes with the message, named as it shows; the same
    // message again tells nothing; it goes, and comes back with another.
    for (const QString& message : {QStringLiteral("已将 1 项移到废纸篓"), QStringLiteral("已还原 1 项")}) {
        SCOPED_TRACE(message.toStdString());
        listener.clear();
        state->showStatus(message);
        settle();
        ASSERT_TRUE(pill->isVisible());
        EXPECT_EQ(nameOf(pill), message);
        state->showStatus(message);
        settle();
        EXPECT_EQ(namesFrom(listener, pill), QStringList{message});
        state->showStatus(QString());
        ASSERT_TRUE(waitUntil([&] { return pill->isHidden(); }));
    }
}

} // namespace statusBarReader
