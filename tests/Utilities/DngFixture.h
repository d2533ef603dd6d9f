/*
 * Writes a small DNG through libtiff, preview first and sensor image second. The order matters,
 * because the preview's directory announces the SubIFD that the next directory written becomes.
 */
#pragma once

// A camera RAW file made here for tests that need one.

#include <QFile>
#include <QString>

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace DngFixture {

// A minimal DNG: IFD0 holds a 64x48 RGB preview (left half red, right half
// blue) with orientation 6, its SubIFD a 128x96 16-bit Bayer image.
inline bool writeDng(const QString& path)
{
    // The handler is global to the process, so libtiff's warnings stay silent after this call too.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const int pw = 64, ph = 48, rw = 128, rh = 96;
    const uint8_t version[4] = {1, 4, 0, 0};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The zero only holds the place: libtiff fills in the offset once the sub-directory is
    // written.
    toff_t subIfd[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, pw);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, ph);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, ph);
    // Orientation 6 asks for a quarter turn clockwise, so a reader that honours it shows the
    // preview as 48x64 with red on top.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, 6);
    TIFFSetField(tif, TIFFTAG_MAKE, "Lumvex");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Lumvex Test");
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, identity);
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, subIfd);
    // The vector starts zeroed and green is never set: pixel 31 is 255, 0, 0 and pixel 32 is 0, 0,
    // 255.
    std::vector<uint8_t> row(pw * 3);
    for (int x = 0; x < pw; ++x) {
        row[x * 3] = x < pw / 2 ? 255 : 0;
        row[x * 3 + 2] = x < pw / 2 ? 0 : 255;
    }
    for (int y = 0; y < ph; ++y)
        TIFFWriteScanline(tif, row.data(), y, 0);
    // Ends the preview's directory and starts an empty one, so the sensor image has to set all its
    // own tags.
    TIFFWriteDirectory(tif);

    const uint16_t patternSize[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rw);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rh);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rh);
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, patternSize);
    // The count of 4 is the 2 by 2 cells of the repeat pattern set just before.
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    // Each sample has the same value, so only the preview has halves a test can tell apart.
    std::vector<uint16_t> sensorRow(rw, 1000);
    for (int y = 0; y < rh; ++y)
        TIFFWriteScanline(tif, sensorRow.data(), y, 0);
    const bool ok = TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return ok;
}

} // namespace DngFixture
