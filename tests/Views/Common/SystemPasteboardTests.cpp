/*
 * Checks SystemPasteboard against the real application clipboard, in both directions. Files and
 * pictures written through it are read back as raw MIME data, and MIME data put straight on the
 * clipboard, as another program would, is read back through readFiles. The clipboard is shared by
 * the whole process, so change counts are compared with a value taken at the start of the test and
 * not with fixed numbers.
 */
#include "Views/Common/SystemPasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

TEST(SystemPasteboard, FilesGoOnTheClipboardWithTheCutMark)
{
    SystemPasteboard pasteboard;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The space and the # have to be percent-encoded in a file URI, as %20 and %23; a bare # would
    // start a fragment and cut the name short.
    const QStringList paths = {QStringLiteral("/pics/Trip"), QStringLiteral("/pics/a b#1.jpg")};

    const qint64 start = pasteboard.changeCount();
    pasteboard.writeFiles(paths, true);
    // One write puts several formats on the clipboard but counts as one change.
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    const QMimeData* data = clipboard->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])}));
    // The first line is the verb, then one encoded URI per line, with no newline after the last.
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("cut\nfile:///pics/Trip\nfile:///pics/a%20b%231.jpg"));
    EXPECT_EQ(pasteboard.readFiles(), paths);

    pasteboard.writeFiles(paths, false);
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    // The MIME data is fetched anew, since the pointer taken earlier belongs to contents this
    // second write replaced.
    EXPECT_TRUE(clipboard->mimeData()->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));

    // Another application's write counts once; what is not a local file is left out.
    auto* foreign = new QMimeData;
    // The web address is dropped, and /pics/./b.jpg comes back cleaned as /pics/b.jpg. The
    // clipboard takes ownership of the object in setMimeData, so the test never deletes it.
    foreign->setUrls({QUrl(QStringLiteral("https://example.com/x.jpg")), QUrl::fromLocalFile(QStringLiteral("/pics/./b.jpg"))});
    clipboard->setMimeData(foreign);
    EXPECT_EQ(pasteboard.changeCount(), start + 3);
    EXPECT_EQ(pasteboard.readFiles(), QStringList{QStringLiteral("/pics/b.jpg")});

    // Only the desktop's copied-files format.
    auto* gnome = new QMimeData;
    // No URL list is set here, so the paths must come from this format alone: the verb line is not
    // taken for a path, and the final newline adds no empty entry.
    gnome->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\nfile:///pics/c.jpg\n");
    clipboard->setMimeData(gnome);
    EXPECT_EQ(pasteboard.readFiles(), QStringList{QStringLiteral("/pics/c.jpg")});

    // A name that is not valid text is never read as the file its lossy
    // decode would name ("x\uFFFD.jpg" may exist too).
    auto* odd = new QMimeData;
    // %E9 and %FF are lone bytes that are not valid UTF-8, so both entries are skipped, while
    // %C3%A9 is the valid encoding of é and its file is kept.
    odd->setData(QStringLiteral("text/uri-list"),
                 "file:///pics/x%E9.jpg\r\nfile:///pics/x%FF.jpg\r\nfile:///pics/caf%C3%A9.jpg\r\n");
    clipboard->setMimeData(odd);
    EXPECT_EQ(pasteboard.readFiles(), QStringList{QString::fromUtf8("/pics/café.jpg")});

    clipboard->setText(QStringLiteral("hello"));
    EXPECT_TRUE(pasteboard.readFiles().isEmpty());
    const qint64 beforeClear = pasteboard.changeCount();
    pasteboard.clear();
    // Only a rise is asked for here, not a step of exactly one.
    EXPECT_GT(pasteboard.changeCount(), beforeClear);
}

TEST(SystemPasteboard, PictureAsFileBytesOrDecodedImage)
{
    SystemPasteboard pasteboard;
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The picture has file bytes and a MIME type but no decoded image, so the bytes must arrive
    // unchanged under that type and no image is offered.
    Pasteboard::Picture jpeg{QStringLiteral("/pics/a.JPG"), QByteArray("\xff\xd8\xff jpeg bytes"), QStringLiteral("image/jpeg"), {}};
    const qint64 start = pasteboard.changeCount();
    EXPECT_TRUE(pasteboard.writePicture(jpeg));
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    EXPECT_EQ(clipboard->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(jpeg.path)});
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("image/jpeg")), jpeg.data);
    EXPECT_FALSE(clipboard->mimeData()->hasImage());

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Here there are no bytes and no type, so the decoded 4 by 3 image is offered instead; the
    // path still goes along and reads back as a file.
    EXPECT_TRUE(pasteboard.writePicture({QStringLiteral("/pics/b.heic"), {}, {}, image}));
    EXPECT_TRUE(clipboard->mimeData()->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(clipboard->mimeData()->imageData()).size(), QSize(4, 3));
    EXPECT_EQ(pasteboard.readFiles(), QStringList{QStringLiteral("/pics/b.heic")});
}
