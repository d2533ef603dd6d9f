/*
 * Feeds hand-built file heads and bare sizes to the sniffer, with no file or decoder involved. The
 * first test pairs leading bytes with an extension and checks the format that results; the second
 * pairs a size with a format and a decode mode and checks whether it is within the ceiling. Small
 * helpers assemble the binary heads, and both tests run through tables whose first column names
 * the failing row.
 */
#include "Utilities/ImageSniffer.h"
#include "Utilities/InputLimits.h"

#include <gtest/gtest.h>

namespace {

// The length is passed because the data may contain zero bytes, where a plain C string would end.
QByteArray bytes(const char* data, int length)
{
    return QByteArray(data, length);
}

// Builds a file type box: big-endian size, "ftyp", major brand, four zero bytes, then the
// compatible brands. The size counts its own four bytes: "heic" with two compatible brands gives
// 20 + 4 = 24. Brands must be four characters, hence the space in "crx ". The top size byte is
// fixed at zero, so the box must stay below 16 MiB.
QByteArray ftyp(const char* major, std::initializer_list<const char*> compatible)
{
    QByteArray box = QByteArray("ftyp") + major + QByteArray(4, '\0');
    for (const char* brand : compatible)
        box += brand;
    const int size = int(box.size()) + 4;
    return QByteArray(1, '\0') + char(size >> 16) + char(size >> 8) + char(size) + box;
}

// Makes 54 bytes, a 14-byte file header and a 40-byte info header. The info header's little-endian
// size starts at offset 14 and just its low byte is set, so infoSize must be below 256.
QByteArray bmp(int infoSize)
{
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[14] = char(infoSize);
    return b;
}

} // namespace

TEST(ImageSniffer, ContentDecidesAndTheExtensionOnlyChoosesAmongWhatItAllows)
{
    // A bare little-endian TIFF header, shared by several rows: the same eight bytes give Tiff
    // under "tif" and "jpg" but Raw under "nef". With the CR2 mark appended, the content outweighs
    // even "tif".
    const QByteArray tiff = bytes("II*\0\x08\0\0\0", 8);
    const struct {
        const char* what;
        QByteArray head;
        const char* extension;
        ImageFormat expected;
    } cases[] = {
        {"JPEG named like a RAW file", bytes("\xFF\xD8\xFF\xE1", 4), "cr2", ImageFormat::Jpeg},
        {"PNG named .jpg", bytes("\x89PNG\r\n\x1A\n", 8), "jpg", ImageFormat::Png},
        {"GIF", QByteArray("GIF89a"), "gif", ImageFormat::Gif},
        {"WebP", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp", ImageFormat::WebP},
        {"AVI is RIFF but no image", QByteArray("RIFF\x10\0\0\0AVI LIST", 16), "webp", ImageFormat::Unknown},
        {"TIFF named .tif", tiff, "tif", ImageFormat::Tiff},
        {"TIFF named .jpg", tiff, "jpg", ImageFormat::Tiff},
        {"TIFF-structured, named .nef", tiff, "nef", ImageFormat::Raw},
        {"CR2 signature named .tif", tiff + QByteArray("CR\x02\0", 4), "tif", ImageFormat::Raw},
        {"RW2", bytes("IIU\0\x18\0\0\0", 8), "rw2", ImageFormat::Raw},
        {"RAF", QByteArray("FUJIFILMCCD-RAW 0201"), "raf", ImageFormat::Raw},
        {"HEIC", ftyp("heic", {"mif1", "heic"}), "heic", ImageFormat::Heif},
        {"AVIF", ftyp("avif", {"mif1", "avif"}), "avif", ImageFormat::Heif},
        {"generic major brand, HEIF compatible", ftyp("mif1", {"mif1", "heic"}), "heic", ImageFormat::Heif},
        {"CR3", ftyp("crx ", {"crx ", "isom"}), "cr3", ImageFormat::Raw},
        {"MP4 named .heic", ftyp("isom", {"isom", "iso2", "mp41"}), "heic", ImageFormat::Unknown},
        {"video that also lists an image brand", ftyp("mp42", {"mp42", "isom", "mif1"}), "heic",
         ImageFormat::Unknown},
        {"JPEG XL codestream", bytes("\xFF\x0A\xFA", 3), "jxl", ImageFormat::Jxl},
        {"BMP", bmp(40), "bmp", ImageFormat::Bmp},
        {"BM and no info header", QByteArray("BMW, a car, not a picture"), "bmp", ImageFormat::Unknown},
        {"SVG with prolog", QByteArray("\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<svg width=\"1\"/>"), "svg",
         ImageFormat::Svg},
        {"HTML named .svg", QByteArray("<html><body>hi</body></html>"), "svg", ImageFormat::Unknown},
        {"numbers named .jpg", QByteArray("1 2 3\n4 5 6\n"), "jpg", ImageFormat::Unknown},
        {"matrix named .png", QByteArray("2 2\n1 2\n3 4\n"), "png", ImageFormat::Unknown},
        {"CSV", QByteArray("1,2,3\n4,5,6\n"), "csv", ImageFormat::Unknown},
        {"FITS", QByteArray("SIMPLE  =                    T"), "fits", ImageFormat::Unknown},
        {"PPM", QByteArray("P6\n2 2\n255\n"), "ppm", ImageFormat::Unknown},
        {"PDF", QByteArray("%PDF-1.7\n"), "pdf", ImageFormat::Unknown},
        {"empty", QByteArray(), "jpg", ImageFormat::Unknown},
        {"two bytes of a JPEG", bytes("\xFF\xD8", 2), "jpg", ImageFormat::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImageSniffer::sniff(c.head, QString::fromLatin1(c.extension)), c.expected);
    }
}

TEST(ImageSniffer, CeilingDependsOnWhetherTheFormatShrinksOnLoad)
{
    const int side = int(InputLimits::kMaxSide);
    // 25000 x 10000 is exactly 250,000,000 pixels and passes; one more row makes 250,025,000 and
    // fails. A reduced JPEG may reach 800,000,000 pixels but not 1,200,000,000, while a reduced
    // PNG keeps the lower ceiling.
    const struct {
        const char* what;
        QSize size;
        ImageFormat format;
        bool reduced;
        bool expected;
    } cases[] = {
        {"24 MP photograph, full", {6000, 4000}, ImageFormat::Jpeg, false, true},
        {"250 MP exactly", {25000, 10000}, ImageFormat::Png, false, true},
        {"one row over 250 MP", {25000, 10001}, ImageFormat::Png, false, false},
        {"PNG thumbnail does not shrink on load", {25000, 10001}, ImageFormat::Png, true, false},
        {"JPEG thumbnail shrinks on load", {40000, 20000}, ImageFormat::Jpeg, true, true},
        {"JPEG full decode of the same", {40000, 20000}, ImageFormat::Jpeg, false, false},
        {"beyond the shrink-on-load ceiling", {40000, 30000}, ImageFormat::Jpeg, true, false},
        {"declared 65535 x 65535 GIF", {65535, 65535}, ImageFormat::Gif, true, false},
        {"1,000,000 wide SVG canvas", {1000000, 1000000}, ImageFormat::Svg, true, false},
        {"very long thin strip", {side + 1, 1}, ImageFormat::Jpeg, true, false},
        {"longest side accepted", {side, 1}, ImageFormat::Jpeg, true, true},
        {"empty", {0, 10}, ImageFormat::Jpeg, true, false},
        {"negative", {-5, 10}, ImageFormat::Png, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The product needs more than 32 bits: 65535 x 65535 would wrap to -131071 in a signed int
        // and look small. Likewise -5 x 10 gives -50, below any ceiling, so empty and negative
        // sides must be refused on their own account. The strip one pixel too long fails by its
        // side, not its area.
        EXPECT_EQ(ImageSniffer::withinCeiling(c.size, c.format, c.reduced), c.expected);
    }
}
