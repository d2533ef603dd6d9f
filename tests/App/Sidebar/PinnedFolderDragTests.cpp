/*
 * Checks that a pinned folder's path survives being written to drag bytes and read back, and that
 * malformed bytes are refused. The payload is a fixed prefix followed by the absolute path in
 * UTF-8, with spaces left as they are.
 */
#include "App/Sidebar/PinnedFolderDrag.h"

#include <gtest/gtest.h>

TEST(PinnedFolderDrag, PayloadRoundTripsAndBadPayloadsGiveNothing)
{
    EXPECT_EQ(PinnedFolderDrag::encode(QStringLiteral("/照片/a b")),
              QByteArray("lumvex-pinned:/\xe7\x85\xa7\xe7\x89\x87/a b"));
    EXPECT_EQ(PinnedFolderDrag::decode(PinnedFolderDrag::encode(QStringLiteral("/照片/a b"))),
              QStringLiteral("/照片/a b"));
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"not UTF-8", QByteArray("lumvex-pinned:/a\xff\xfe")},
        {"no prefix", QByteArray("/home/u/A")},
        {"another prefix", QByteArray("lumvex-pinnedx:/a")},
        {"empty path", QByteArray("lumvex-pinned:")},
        {"relative path", QByteArray("lumvex-pinned:a/b")},
        {"nothing", QByteArray()},
    };
    // Each refusal is an empty optional, so a caller can't mistake it for a path.
    for (const auto& c : refused)
        EXPECT_FALSE(PinnedFolderDrag::decode(c.bytes).has_value()) << c.name;
}
