#pragma once

#include "App/Pasteboard.h"

#include <QObject>
#include <QPointer>

class QClipboard;
class QMimeData;

// The desktop's clipboard. Files go on it as "text/uri-list" and as
// "x-special/gnome-copied-files" ("copy" or "cut", then the URLs), which file
// managers read to tell a cut from a copy; a picture as the file's URL plus
// "image/jpeg" or "image/png" bytes, or else the decoded image.
class SystemPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit SystemPasteboard(QObject* parent = nullptr);

    void writeFiles(const QStringList& paths, bool cut) override;
    QStringList readFiles() const override;
    bool writePicture(const Picture& picture) override;
    void clear() override;
    qint64 changeCount() const override { return m_changeCount; }

    static QByteArray copiedFilesData(const QStringList& paths, bool cut);

private:
    void write(QMimeData* data);
    void clipboardChanged();

    QClipboard* m_clipboard = nullptr;
    QPointer<QMimeData> m_written; // ours while the clipboard still holds it
    bool m_writing = false;
    qint64 m_changeCount = 0;
};
