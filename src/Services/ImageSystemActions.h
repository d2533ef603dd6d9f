#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;
class QPrinter;
class QWidget;

// Hands one image to the desktop: background picture, printing, map.
// Nothing throws; each returns a text ready to show, absent on success.
namespace ImageSystemActions {

// Sets the image as the desktop background; the file is referenced, not
// copied. Returns at once; `done` gets the answer on the thread of `context`
// in a later turn, and never once `context` is gone (main thread).
void setDesktopWallpaper(const QString& imagePath, QObject* context,
                         std::function<void(const std::optional<QString>& failure)> done);

// The web map address of a point: ll and q, six decimals, a point as
// decimal separator whatever the locale.
QUrl mapsURL(double latitude, double longitude);

// Opens mapsURL with the desktop's URL handler (main thread).
std::optional<QString> openInMaps(double latitude, double longitude);

// Replaces the desktop's URL handler (tests); an empty function restores it.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

// Shows the print dialog for the image, as a window-modal dialog on `window`
// or application-modal without one. Absent once the dialog is shown; what
// the user then does is not reported. Defined in the UI library.
std::optional<QString> printImage(const QString& imagePath, QWidget* window);

// Prints the image on `printer` without a dialog, with the same page rules
// (orientation, fit to page, centred). Defined in the UI library.
std::optional<QString> printImageTo(const QString& imagePath, QPrinter& printer);

} // namespace ImageSystemActions
