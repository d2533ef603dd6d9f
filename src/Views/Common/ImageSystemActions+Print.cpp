/*
 * Prints one image on one page, either on a printer the caller supplies or on one picked in a
 * print dialog. Both entry points decode the picture first and return a message when that fails,
 * then set up the page and paint. The dialog starts from the printer and paper accepted last,
 * which a function-level static holds until the process ends.
 */
#include "Services/ImageSystemActions.h"
#include "Utilities/Localization.h"

#include "Services/ImageLoader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {

QString unreadableText()
{
    return Localization::text("无法读取这张图片");
}

// Longer side of a printed picture: more than a poster printer resolves.
constexpr int kLargestPrintedPicture = 10000;

// Upright as the viewer shows it, so a portrait photo prints as one; told by
// content and bounded like every other decode.
QImage loadImage(const QString& path)
{
    return ImageLoader::loadFullImage(path, kLargestPrintedPicture).value_or(QImage());
}

// The application's print settings: the printer and paper last chosen.
struct SharedPrintSettings {
    QString printerName;
    QPageSize pageSize;
};

SharedPrintSettings& sharedSettings()
{
    static SharedPrintSettings settings;
    return settings;
}

void configure(QPrinter& printer, const QImage& image, const QString& path)
{
    // A square image counts as portrait: 3000 x 2000 turns the page, 2000 x 2000 does not.
    printer.setPageOrientation(image.height() < image.width() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QFileInfo(path).fileName());
}

void render(QPrinter& printer, const QImage& image)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    // The page less its margins; the image scaled to fit, up or down, centred.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Outside full-page mode the painter's origin is already the inner corner of the margins, so
    // only the page rectangle's size is used.
    const QRectF area(0, 0, page.width(), page.height());
    QSizeF size = image.size();
    // A 3000 x 1500 image in a 6000 x 4000 area becomes 6000 x 3000 and starts 500 pixels down.
    size.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.x() + (area.width() - size.width()) / 2.0,
        area.y() + (area.height() - size.height()) / 2.0, size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

} // namespace

namespace ImageSystemActions {

std::optional<QString> printImageTo(const QString& imagePath, QPrinter& printer)
{
    const QImage image = loadImage(imagePath);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return unreadableText();
    configure(printer, image, imagePath);
    render(printer, image);
    return std::nullopt;
}

std::optional<QString> printImage(const QString& imagePath, QWidget* window)
{
    const QImage image = loadImage(imagePath);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return unreadableText();

    // On the heap because open() returns before the user has chosen; the finished handler deletes
    // it.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    const SharedPrintSettings& shared = sharedSettings();
    // Until a dialog has been accepted both settings are unset, and the printer keeps Qt's
    // defaults.
    if (!shared.printerName.isEmpty())
        printer->setPrinterName(shared.printerName);
    if (shared.pageSize.isValid())
        printer->setPageSize(shared.pageSize);
    configure(*printer, image, imagePath);

    auto* dialog = new QPrintDialog(printer, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOptions(dialog->options() | QAbstractPrintDialog::PrintShowPageSize);
    // The image is captured by value, since printImage() may have returned by the time this runs.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, printer, image](int result) {
        if (result == QDialog::Accepted) {
            sharedSettings() = { printer->printerName(), printer->pageLayout().pageSize() };
            render(*printer, image);
        }
        delete printer;
        Q_UNUSED(dialog);
    });
    if (window) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    } else {
        dialog->exec();
    }
    // Means only that the picture could be read: the user may still be choosing, or may have
    // cancelled.
    return std::nullopt;
}

} // namespace ImageSystemActions
