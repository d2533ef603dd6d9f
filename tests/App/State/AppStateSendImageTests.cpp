/*
 * Exercises the asynchronous copy of one picture to the pasteboard, from the accepted request
 * through the background read to the callback, the status line and the pasteboard contents. Tests
 * start from an already scanned folder, because requests take records from the displayed list.
 * What lands on the pasteboard depends on the file: original bytes with a MIME type, a decoded
 * image, or the path alone.
 */
#include "App/State/AppStateTestSupport.h"

#include <QRandomGenerator>

using namespace TestSupport;

namespace {

class SendImageTest : public AppStateFixture {
protected:
    QString folder;
    std::unique_ptr<AppState> state;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Shots"));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(folder + QStringLiteral("/photo.PNG"), "PNG"));
        ASSERT_TRUE(image.save(folder + QStringLiteral("/shot.JPG"), "JPEG"));
        // Another format, told by content: decoded for the clipboard.
        ASSERT_TRUE(image.save(folder + QStringLiteral("/scan.heic"), "PNG"));
        // These bytes cannot be decoded, yet the copy still succeeds, with only the path to offer.
        writeFile(folder + QStringLiteral("/broken.heic"), "not an image");
        state = std::make_unique<AppState>(dependencies());
        navigateAndWait(*state, folder);
    }

    ImageRecord record(const QString& name) const { return displayedRecord(*state, name); }
    QString status() const { return state->statusMessage().value_or(QString()); }
};

} // namespace

// The send button's copy reads and decodes off the main thread; presses
// while it runs are refused, and the answer comes in a later turn.
TEST_F(SendImageTest, CopiesThePictureOffTheMainThread)
{
    struct Case {
        QString name;
        QString mimeType;
        bool hasImage;
    };
    const Case cases[] = {
        {QStringLiteral("photo.PNG"), QStringLiteral("image/png"), false},
        {QStringLiteral("shot.JPG"), QStringLiteral("image/jpeg"), false},
        {QStringLiteral("scan.heic"), QString(), true},
        {QStringLiteral("broken.heic"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        std::optional<bool> answer;
        ASSERT_TRUE(state->sendImageToPasteboardAsync(record(c.name), [&](bool accepted) { answer = accepted; }));
        EXPECT_TRUE(state->isSendingImage());
        EXPECT_FALSE(state->sendImageToPasteboardAsync(record(c.name), [](bool) { ADD_FAILURE() << "refused"; }));
        // The event loop has not turned since the request, so even a finished read cannot have
        // answered yet.
        EXPECT_FALSE(answer);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_TRUE(*answer);
        EXPECT_FALSE(state->isSendingImage());
        EXPECT_EQ(status(), QStringLiteral("已复制图片，到聊天窗口按 Ctrl+V 粘贴"));
        ASSERT_TRUE(pasteboard.picture());
        const Pasteboard::Picture& picture = *pasteboard.picture();
        EXPECT_EQ(picture.path, folder + QLatin1Char('/') + c.name);
        EXPECT_EQ(picture.mimeType, c.mimeType);
        // The bytes must equal the file's own, so a PNG or JPEG is passed on without being encoded
        // again.
        EXPECT_EQ(picture.data, c.mimeType.isEmpty() ? QByteArray() : readFile(picture.path));
        EXPECT_EQ(!picture.image.isNull(), c.hasImage);
        if (c.hasImage) {
            EXPECT_EQ(picture.image.size(), QSize(8, 6));
        }
    }

    // The request is still accepted when the pasteboard refuses pictures: that is known only at
    // the end, so it arrives as false in the callback.
    pasteboard.acceptsPictures = false;
    std::optional<bool> answer;
    ASSERT_TRUE(state->sendImageToPasteboardAsync(record(QStringLiteral("shot.JPG")), [&](bool a) { answer = a; }));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(status(), QStringLiteral("复制失败"));
}

TEST_F(SendImageTest, ShutdownJoinsTheReadAndNothingArrives)
{
    // A picture whose decode takes a while.
    QImage noise(3000, 2000, QImage::Format_RGB32);
    // Random pixels hardly compress, and the fixed seed gives the same picture each run. RGB32
    // holds one quint32 per pixel, so a row takes 3000 values.
    QRandomGenerator random(3);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    ASSERT_TRUE(noise.save(folder + QStringLiteral("/large.tiff"), "PNG"));
    // The file was added after the fixture's scan, and record() looks among the displayed files.
    state->reload();
    waitForScan(*state);

    bool called = false;
    const int before = pasteboard.changeCount();
    ASSERT_TRUE(state->sendImageToPasteboardAsync(record(QStringLiteral("large.tiff")), [&](bool) { called = true; }));
    state->shutdown();
    waitForQuiet(*state);
    // Checked after waiting for quiet, so that an answer still queued at shutdown would have shown
    // up by now.
    EXPECT_FALSE(called);
    EXPECT_EQ(pasteboard.changeCount(), before);
    EXPECT_FALSE(state->sendImageToPasteboardAsync(record(QStringLiteral("shot.JPG")), [&](bool) { called = true; }));
}
