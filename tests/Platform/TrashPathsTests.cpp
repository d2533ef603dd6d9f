/*
 * Checks how a path is told to lie in a trash and how mount points are read from a table. The
 * first two tests ask the same question, once with the roots passed in and once with roots
 * installed for the one-argument form, which outlast the call and so have to be cleared again.
 */
#include "Platform/TrashPaths.h"

#include "Platform/MountPoints.h"

#include <gtest/gtest.h>

TEST(TrashPaths, TellsPathsInAnyTrash)
{
    // The last value is the user id: with 1000, .Trash-1000 and .Trash/1000 at the top of a volume
    // count, while those of 1001 do not.
    const TrashPaths::Roots roots{QStringLiteral("/home/u/.local/share/Trash"),
                                  {QStringLiteral("/"), QStringLiteral("/media/u/CARD"), QStringLiteral("/mnt/my disk")},
                                  1000};
    // Trashy shares only leading text with the home trash, DCIM/.Trash-1000 is not at a volume's
    // top, and the ".." row matches only once the path is normalised.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"/home/u/.local/share/Trash/files/a.jpg", true},
        {"/home/u/.local/share/Trash", true},
        {"/home/u/.local/share/Trash/info/a.jpg.trashinfo", true},
        {"/home/u/.local/share/Trashy/a.jpg", false},
        {"/home/u/Pictures/a.jpg", false},
        {"/media/u/CARD/.Trash-1000/files/a.jpg", true},
        {"/media/u/CARD/.Trash/1000/files/a.jpg", true},
        {"/media/u/CARD/.Trash/1001/files/a.jpg", false},
        {"/media/u/CARD/.Trash-1001/files/a.jpg", false},
        {"/media/u/CARD/DCIM/.Trash-1000/a.jpg", false},
        {"/.Trash-1000/files/a.jpg", true},
        {"/mnt/my disk/.Trash-1000/files/a.jpg", true},
        {"/home/u/Projects/.Trash/a.jpg", false},
        {"/media/u/CARD/../CARD/.Trash-1000/files/a.jpg", true},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(TrashPaths::isInAnyTrash(QString::fromUtf8(path), roots), expected) << path;
}

TEST(TrashPaths, OverrideServesTheOneArgumentForm)
{
    TrashPaths::setRootsForTesting(TrashPaths::Roots{QStringLiteral("/t/Trash"), {QStringLiteral("/v")}, 7});
    EXPECT_TRUE(TrashPaths::isInAnyTrash(QStringLiteral("/t/Trash/files/x")));
    EXPECT_TRUE(TrashPaths::isInAnyTrash(QStringLiteral("/v/.Trash-7/files/x")));
    EXPECT_FALSE(TrashPaths::isInAnyTrash(QStringLiteral("/v/photos/x")));
    // Clears the override, which would otherwise reach later tests in this process.
    TrashPaths::setRootsForTesting(std::nullopt);
    EXPECT_FALSE(TrashPaths::isInAnyTrash(QStringLiteral("/t/Trash/files/x")));
}

TEST(MountPoints, ParsesTheMountTable)
{
    // The table writes special characters as octal escapes: \040 is a space and \134 a backslash.
    // The empty line must add no entry.
    const QByteArray table = "/dev/sda1 / ext4 rw 0 0\n"
                             "/dev/sdb1 /media/u/My\\040Card vfat rw 0 0\n"
                             "tmpfs /run/back\\134slash tmpfs rw 0 0\n"
                             "\n";
    EXPECT_EQ(MountPoints::parse(table),
              (QStringList{"/", "/media/u/My Card", "/run/back\\slash"}));
    EXPECT_TRUE(MountPoints::current().contains(QStringLiteral("/")));
}
