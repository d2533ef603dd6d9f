#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// The system clipboard as the state object uses it: files for copy, cut and
// paste, and one picture for other applications. Items are absolute paths;
// they become file URLs on the clipboard.
//
// A cut is told from later writes by a change count of our own: our own
// writes bump it at once, a change made by another application bumps it when
// the clipboard reports it (X11 and Wayland report changes late, and some of
// them never report our own writes at all).
class Pasteboard {
public:
    // A copied picture: the file itself and one image representation, either
    // the file's own bytes (JPEG or PNG) or the decoded image.
    struct Picture {
        QString path;
        QByteArray data;  // the file's bytes; empty when there are none
        QString mimeType; // "image/jpeg" or "image/png" for `data`
        QImage image;     // used when `data` is empty; may be null too
    };

    virtual ~Pasteboard() = default;

    // Clears the clipboard and writes the items in order. `cut` marks them
    // as cut for file managers that read that mark.
    virtual void writeFiles(const QStringList& paths, bool cut) = 0;
    // The local files on the clipboard, in order, as cleaned absolute paths;
    // anything else on it is left out.
    virtual QStringList readFiles() const = 0;
    // Clears the clipboard and writes the picture as one item. Returns
    // whether the clipboard took it.
    virtual bool writePicture(const Picture& picture) = 0;
    virtual void clear() = 0;
    virtual qint64 changeCount() const = 0;
};
