#include "Editing/FullSizeDecoder.h"
#include "Editing/ImageEncoder.h"

#include "Editing/EditFixtures.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace EditFixtures;

class BoundedDecodeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QByteArray encoded(const vips::VImage& image, ImageEncoder::Type type, std::optional<double> quality,
                       const char* name)
    {
        const QString target = path(name);
        const int fd = ::open(target.toUtf8().constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        const auto error = ImageEncoder::encode(image, EditMetadata(), type, fd, target, CancellationToken::never(),
                                                quality);
        ::close(fd);
        EXPECT_FALSE(error) << error.value_or(QString()).toStdString();
        return TestSupport::readFile(target);
    }
};

TEST_F(BoundedDecodeTest, DecodesAtTheSizeAskedNeverLarger)
{
    save(markedPicture(400, 300), path("a.jpg"));
    save(markedPicture(400, 300), path("a.png"));
    writeTurnedGeotaggedJpeg(path("turned.jpg"), 400, 200);
    struct Row {
        const char* file;
        std::optional<int> max;
        QSize size;
    };
    const Row rows[] = {
        {"a.jpg", 100, QSize(100, 75)},   {"a.png", 100, QSize(100, 75)},
        {"a.jpg", std::nullopt, QSize(400, 300)}, {"a.png", 8000, QSize(400, 300)},
        {"turned.jpg", 100, QSize(50, 100)},
    };
    for (const Row& row : rows) {
        auto result = FullSizeDecoder::decodeBounded(path(row.file), row.max);
        ASSERT_TRUE(std::holds_alternative<DecodedPicture>(result)) << row.file;
        const DecodedPicture& p = std::get<DecodedPicture>(result);
        EXPECT_EQ(QSize(p.image.width(), p.image.height()), row.size) << row.file << " " << row.max.value_or(0);
    }
    auto turned = FullSizeDecoder::decodeBounded(path("turned.jpg"), 100);
    EXPECT_TRUE(isRed(std::get<DecodedPicture>(turned).image, 47, 2)) << "upright";
    EXPECT_FALSE(std::get<DecodedPicture>(turned).metadata.isEmpty());
}

TEST_F(BoundedDecodeTest, AnimationGivesItsFirstFrame)
{
    // Three 20 × 20 frames: red corner in the first only.
    vips::VImage first = markedPicture(20, 20);
    vips::VImage grey = vips::VImage::black(20, 40, vips::VImage::option()->set("bands", 3)) + 128;
    vips::VImage frames = first.join(grey.cast(VIPS_FORMAT_UCHAR), VIPS_DIRECTION_VERTICAL)
                              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    frames.set("page-height", 20);
    save(frames, path("anim.gif"));
    auto result = FullSizeDecoder::decodeBounded(path("anim.gif"), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(result));
    const vips::VImage image = std::get<DecodedPicture>(result).image;
    EXPECT_EQ(QSize(image.width(), image.height()), QSize(20, 20));
    EXPECT_TRUE(isRed(image, 0, 0));
}

TEST_F(BoundedDecodeTest, QualityAndGif)
{
    const vips::VImage noise = vips::VImage::gaussnoise(200, 150, vips::VImage::option()->set("sigma", 40.0))
                                   .cast(VIPS_FORMAT_UCHAR)
                                   .bandjoin({vips::VImage::gaussnoise(200, 150).cast(VIPS_FORMAT_UCHAR),
                                              vips::VImage::gaussnoise(200, 150).cast(VIPS_FORMAT_UCHAR)})
                                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    using T = ImageEncoder::Type;
    for (T type : {T::jpeg, T::webp}) {
        const qsizetype low = encoded(noise, type, 0.2, type == T::jpeg ? "low.jpg" : "low.webp").size();
        const qsizetype high = encoded(noise, type, 0.95, type == T::jpeg ? "high.jpg" : "high.webp").size();
        const qsizetype edit = encoded(noise, type, std::nullopt, type == T::jpeg ? "edit.jpg" : "edit.webp").size();
        EXPECT_LT(low, high) << int(type);
        EXPECT_LT(edit, high) << "edits keep their own quality";
    }
    ASSERT_TRUE(ImageEncoder::canWrite(T::gif));
    EXPECT_TRUE(encoded(noise, T::gif, std::nullopt, "out.gif").startsWith("GIF8"));
}

} // namespace
