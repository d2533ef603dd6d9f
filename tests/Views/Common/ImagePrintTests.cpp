/*
 * Prints small generated pictures and checks the result from outside: the printer's settings after
 * the call, and the raw bytes of the PDF it wrote. The print calls return an optional message, so
 * nullopt means success and a string is the error to show. Each test works in its own temporary
 * directory, and the helpers make the input pictures and read the page size back.
 */
#include "Services/ImageSystemActions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString makeImage(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Width and height of the first page of a PDF file, in points.
QSizeF mediaBox(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns each byte into one character, so the binary streams in a PDF cannot upset the
    // search. A failed open or match returns a default QSizeF, which counts as empty and stops the
    // caller at its isEmpty check.
    const QString text = QString::fromLatin1(file.readAll());
    const auto match = QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]")).match(text);
    if (!match.hasMatch())
        return {};
    return { match.captured(1).toDouble(), match.captured(2).toDouble() };
}

} // namespace

TEST(ImagePrint, OrientationFollowsTheImageAndThePageHoldsIt)
{
    QTemporaryDir dir;
    struct Row {
        int width, height;
        QPageLayout::Orientation orientation;
    };
    // The square row settles the tie: only a picture wider than it is high turns the page.
    const Row rows[] = {
        { 400, 300, QPageLayout::Landscape },
        { 300, 400, QPageLayout::Portrait },
        { 300, 300, QPageLayout::Portrait },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        const QString image = makeImage(dir, QStringLiteral("%1x%2.png").arg(row.width).arg(row.height), row.width, row.height);
        const QString pdf = image + QStringLiteral(".pdf");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // A4 is about 595 by 842 points upright, so the 400 by 300 picture should give a box of
        // about 842 by 595.
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_EQ(ImageSystemActions::printImageTo(image, printer), std::nullopt);
        EXPECT_EQ(printer.pageLayout().orientation(), row.orientation);
        EXPECT_EQ(printer.docName(), QFileInfo(image).fileName());
        const QSizeF box = mediaBox(pdf);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_EQ(box.width() > box.height(), row.orientation == QPageLayout::Landscape);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The picture's dictionary stays plain text even where its pixel data is compressed, so a
        // byte search finds it.
        EXPECT_TRUE(file.readAll().contains("/Subtype /Image"));
    }
}

TEST(ImagePrint, SomethingThatIsNotAnImageShowsNoDialog)
{
    QTemporaryDir dir;
    // The name claims a JPEG while the content is text, so the suffix alone cannot make it
    // printable.
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const std::optional<QString> unreadable(QStringLiteral("无法读取这张图片"));

    // Without a window the dialog would block; returning at all shows none was opened.
    EXPECT_EQ(ImageSystemActions::printImage(text, nullptr), unreadable);
    EXPECT_EQ(ImageSystemActions::printImage(dir.filePath(QStringLiteral("missing.png")), nullptr), unreadable);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    EXPECT_EQ(ImageSystemActions::printImageTo(text, printer), unreadable);
    // The picture has to be read before painting on the printer begins, or a failed print would
    // leave an output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QPrintDialog*>(w), nullptr);
}

TEST(ImagePrint, WithAWindowTheDialogOpensOnItAndTheCallReturns)
{
    QTemporaryDir dir;
    const QString image = makeImage(dir, QStringLiteral("wide.png"), 40, 20);
    QMainWindow window;
    window.show();
    EXPECT_EQ(ImageSystemActions::printImage(image, &window), std::nullopt);
    // The search covers only the window's own children, so this also checks that the dialog is
    // parented to it.
    QPrintDialog* dialog = window.findChild<QPrintDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The 40 by 20 picture is wider than high, so the dialog's printer is already landscape before
    // the user chooses anything.
    EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    dialog->reject();
}
