#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include "Services/ImageSystemActions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrlQuery>

#include <memory>

using namespace TestSupport;
using Loading = PhotoLocationState::Loading;
using Located = PhotoLocationState::Located;

namespace {

// A reader whose answer is the path's number as latitude ("/p/3.jpg" at 3°),
// holding each path given in `held` until released.
struct SlowReader {
    QMutex mutex;
    QHash<QString, int> reads;
    QHash<QString, std::shared_ptr<QSemaphore>> gates;

    void hold(const QString& path) { gates.insert(path, std::make_shared<QSemaphore>()); }
    void release(const QString& path) { gates.value(path)->release(); }
    int readsOf(const QString& path)
    {
        QMutexLocker lock(&mutex);
        return reads.value(path);
    }

    PhotoLocationLoader::Result operator()(const QString& path)
    {
        std::shared_ptr<QSemaphore> gate;
        {
            QMutexLocker lock(&mutex);
            ++reads[path];
            gate = gates.value(path);
        }
        if (gate)
            gate->acquire();
        const double degrees = QFileInfo(path).baseName().toDouble();
        if (degrees == 0)
            return std::nullopt;
        return PhotoCoordinate::make(degrees, -degrees);
    }
};

class PhotoLocationSectionTest : public ::testing::Test {
protected:
    SlowReader reader;
    QThreadPool pool;
    std::unique_ptr<PhotoLocationLoader> loader;

    void SetUp() override
    {
        pool.setMaxThreadCount(4);
        loader = std::make_unique<PhotoLocationLoader>([this](const QString& p) { return reader(p); }, &pool);
    }
    void TearDown() override
    {
        for (const auto& gate : std::as_const(reader.gates))
            gate->release(10);
        pool.waitForDone();
        ImageSystemActions::setUrlOpener({});
    }

    static QString latitude(const PhotoLocationSection& section)
    {
        const PhotoLocationState::View view = section.view();
        const auto* located = std::get_if<Located>(&view);
        return located ? located->latitude : QString();
    }
};

QMessageBox* openAlert()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

TEST_F(PhotoLocationSectionTest, ALateAnswerForTheFileBeforeNeverShows)
{
    const QString first = QStringLiteral("/p/11.jpg");
    const QString second = QStringLiteral("/p/22.jpg");
    reader.hold(first);
    reader.hold(second);
    PhotoLocationSection section(nullptr, *loader);
    section.setFile(first, 1);
    ASSERT_TRUE(waitUntil([&] { return reader.readsOf(first) == 1; }));
    section.setFile(second, 1);
    EXPECT_TRUE(std::holds_alternative<Loading>(section.view()));

    // The first read ends after the switch: the second file still loads.
    reader.release(first);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(std::holds_alternative<Loading>(section.view()));

    reader.release(second);
    ASSERT_TRUE(waitUntil([&] { return !std::holds_alternative<Loading>(section.view()); }));
    EXPECT_EQ(latitude(section), QStringLiteral("22.000000"));

    // An answer already read but not yet delivered when the file changes.
    const QString third = QStringLiteral("/p/33.jpg");
    const QString fourth = QStringLiteral("/p/44.jpg");
    reader.hold(fourth);
    const size_t cached = loader->cachedKeys().size();
    section.setFile(third, 1);
    // Read and stored; without turning the loop, its delivery stays queued.
    for (int i = 0; i < 5000 && loader->cachedKeys().size() == cached; ++i)
        QThread::msleep(1);
    ASSERT_EQ(loader->cachedKeys().size(), cached + 1);
    section.setFile(fourth, 1);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(std::holds_alternative<Loading>(section.view()));
    reader.release(fourth);
    ASSERT_TRUE(waitUntil([&] { return !std::holds_alternative<Loading>(section.view()); }));
    EXPECT_EQ(latitude(section), QStringLiteral("44.000000"));
}

TEST_F(PhotoLocationSectionTest, KeysDecideWhenALookupRuns)
{
    const QString a = QStringLiteral("/p/5.jpg");
    const QString b = QStringLiteral("/p/0.jpg"); // no place
    PhotoLocationSection section(nullptr, *loader);
    section.setFile(a, 1);
    ASSERT_TRUE(waitUntil([&] { return latitude(section) == QStringLiteral("5.000000"); }));

    // The same file and time: nothing runs again.
    section.setFile(a, 1);
    EXPECT_EQ(latitude(section), QStringLiteral("5.000000"));
    EXPECT_EQ(reader.readsOf(a), 1);

    section.setFile(b, 1);
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<PhotoLocationState::NoLocation>(section.view()); }));
    EXPECT_FALSE(section.mapsButton()->isVisibleTo(&section));

    // Back to a remembered file: its place in the same call, no loading line.
    section.setFile(a, 1);
    EXPECT_EQ(latitude(section), QStringLiteral("5.000000"));
    EXPECT_EQ(reader.readsOf(a), 1);

    // Saved again: a new time reads the file again, loading meanwhile.
    reader.hold(a);
    section.setFile(a, 2);
    EXPECT_TRUE(std::holds_alternative<Loading>(section.view()));
    reader.release(a);
    ASSERT_TRUE(waitUntil([&] { return reader.readsOf(a) == 2 && !std::holds_alternative<Loading>(section.view()); }));
    EXPECT_EQ(latitude(section), QStringLiteral("5.000000"));
}

// The loading line waits a moment for the answer; the last file's place
// never stays meanwhile, "no location" may, and a slow read shows the line.
TEST_F(PhotoLocationSectionTest, TheLoadingLineWaitsAMomentAndTheLastPlaceNeverStays)
{
    QWidget window;
    auto* section = new PhotoLocationSection(&window, *loader);
    window.show();
    section->setFile(QStringLiteral("/p/7.jpg"), 1);
    ASSERT_TRUE(waitUntil([&] { return latitude(*section) == QStringLiteral("7.000000"); }));
    EXPECT_TRUE(section->mapsButton()->isVisible());

    const QString slow = QStringLiteral("/p/8.jpg");
    reader.hold(slow);
    section->setFile(slow, 1);
    EXPECT_FALSE(section->mapsButton()->isVisible());
    EXPECT_FALSE(section->showsLoadingLine());
    ASSERT_TRUE(waitUntil([&] { return section->showsLoadingLine(); }));
    reader.release(slow);
    ASSERT_TRUE(waitUntil([&] { return latitude(*section) == QStringLiteral("8.000000"); }));
    EXPECT_FALSE(section->showsLoadingLine());
    EXPECT_TRUE(section->mapsButton()->isVisible());

    // From "no location" to a file whose answer is late: the line still
    // shows once the wait is over, and the place when it comes.
    section->setFile(QStringLiteral("/p/0.jpg"), 1);
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<PhotoLocationState::NoLocation>(section->view()); }));
    const QString later = QStringLiteral("/p/9.jpg");
    reader.hold(later);
    section->setFile(later, 1);
    EXPECT_FALSE(section->showsLoadingLine());
    ASSERT_TRUE(waitUntil([&] { return section->showsLoadingLine(); }));
    reader.release(later);
    ASSERT_TRUE(waitUntil([&] { return latitude(*section) == QStringLiteral("9.000000"); }));
    EXPECT_FALSE(section->showsLoadingLine());
}

TEST_F(PhotoLocationSectionTest, OpenInMapsHandsOverTheAddressOrSaysWhyNot)
{
    QWidget window;
    auto* section = new PhotoLocationSection(&window, *loader);
    section->setFile(QStringLiteral("/p/-33.jpg"), 1);
    ASSERT_TRUE(waitUntil([&] { return !latitude(*section).isEmpty(); }));
    window.show();

    QList<QUrl> opened;
    ImageSystemActions::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    section->mapsButton()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrlQuery(opened.first()).queryItemValue(QStringLiteral("ll")), QStringLiteral("-33.000000,33.000000"));
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("https"));
    EXPECT_EQ(openAlert(), nullptr);

    // No handler: the alert, with one "好", and the button works again after it.
    ImageSystemActions::setUrlOpener([](const QUrl&) { return false; });
    for (int round = 0; round < 2; ++round) {
        section->mapsButton()->click();
        QMessageBox* box = openAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("无法打开地图"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("无法打开地图，请稍后重试。"));
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("好"));
        EXPECT_EQ(box->parentWidget(), &window);
        if (round == 1) {
            // A reload deletes the section while the alert is up.
            delete section;
            QApplication::processEvents();
        }
        box->buttons().first()->click();
        QApplication::processEvents();
        EXPECT_EQ(openAlert(), nullptr);
    }
}
