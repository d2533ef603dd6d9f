#include "App/State/AppStateTestSupport.h"

#include "App/Info/ScanNotice.h"
#include "Gate.h"
#include "Platform/PosixFile.h"

#include <QScopeGuard>
#include <QSignalSpy>

using namespace TestSupport;

// Named: in a batched build these helpers meet their namesakes of the other tests.
namespace scanNoticeTests {

// The listing of `heldFolder` waits for this gate as it starts.
Gate* heldGate = nullptr;
QString heldFolder;

void holdingListing(const QString& path)
{
    if (heldGate && path == heldFolder)
        heldGate->pass();
}

class ScanNoticeTest : public AppStateFixture {};


// A folder shown anew, or listed again on request, says it is being listed
// until its list arrives; the folder watch's listing of the folder already
// shown keeps quiet until it runs long, and another folder says so at once.
TEST_F(ScanNoticeTest, APlaceShownAnewSaysSoAtOnceARefreshOnlyOnceItRunsLong)
{
    const QString trip = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString home = makeFolder(QStringLiteral("Home"), {QStringLiteral("c.jpg")});
    AppState state(dependencies());
    ScanNotice& notice = ScanNotice::of(state);
    EXPECT_EQ(&ScanNotice::of(state), &notice) << "one for every view";

    state.navigateTo(trip);
    ASSERT_TRUE(state.isScanning());
    EXPECT_TRUE(notice.shows()) << "the first listing";
    waitForScan(state);
    EXPECT_FALSE(notice.shows());

    // The watcher's rescan: nothing to say while it is quick.
    state.refreshShownPlace();
    ASSERT_TRUE(state.isScanning());
    EXPECT_FALSE(notice.shows());
    waitForScan(state);
    EXPECT_FALSE(notice.shows());

    // A listing asked for says so at once.
    state.reload();
    ASSERT_TRUE(state.isScanning());
    EXPECT_TRUE(notice.shows());
    waitForScan(state);
    EXPECT_FALSE(notice.shows());

    // Held at the folder, it says so once it has run long, and stops as the
    // list comes.
    Gate gate;
    heldGate = &gate;
    heldFolder = trip;
    PosixFile::setProbeHook(holdingListing);
    const auto release = qScopeGuard([&] {
        gate.open();
        PosixFile::setProbeHook(nullptr);
        heldGate = nullptr;
    });
    QSignalSpy said(&notice, &ScanNotice::changed);
    state.refreshShownPlace();
    QCoreApplication::processEvents();
    EXPECT_FALSE(notice.shows());
    ASSERT_TRUE(waitUntil([&] { return notice.shows(); })) << "a long refresh never said so";
    EXPECT_EQ(said.count(), 1);
    // A rescan on top of the held one goes on from the first.
    state.refreshShownPlace();
    EXPECT_TRUE(notice.shows());
    gate.open();
    waitForScan(state);
    EXPECT_FALSE(gate.gaveWay());
    EXPECT_FALSE(notice.shows());
    EXPECT_EQ(state.images().size(), 2);

    // Another folder: shown anew.
    state.navigateTo(home);
    EXPECT_TRUE(notice.shows());
    waitForScan(state);
    EXPECT_FALSE(notice.shows());
    EXPECT_EQ(state.images().size(), 1);
}

} // namespace scanNoticeTests
