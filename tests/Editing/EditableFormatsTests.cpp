/*
 * Checks which file names count as editable, judged by the last extension in either case.
 */
#include "Editing/EditableFormats.h"

#include <gtest/gtest.h>

namespace {

TEST(EditableFormatsTest, NineExtensionsInAnyCase)
{
    for (const char* name : {"a.jpg", "a.JPEG", "a.png", "a.HEIC", "a.heif", "a.webp", "a.tiff", "a.Tif", "a.bmp"})
        EXPECT_TRUE(EditableFormats::supports(QString::fromLatin1(name))) << name;
    // "a.jpg.txt" ends in another extension, and "jpg" has none.
    for (const char* name : {"a.gif", "a.cr2", "a.avif", "a", "a.jpg.txt", "jpg"})
        EXPECT_FALSE(EditableFormats::supports(QString::fromLatin1(name))) << name;
}

} // namespace
