/*
 * Puts files or a picture on the desktop's clipboard, reads files back and keeps a count of
 * changes. writeFiles() and writePicture() build the data and hand it to write(), which counts the
 * change and marks it as its own; clear() does likewise. clipboardChanged() then leaves those out,
 * so that one write counts once. Without a clipboard the count still rises on writeFiles() and
 * clear(), and readFiles() gives an empty list.
 */
#include "Views/Common/SystemPasteboard.h"

#include "Utilities/FileUrl.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

QList<QUrl> fileUrls(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

} // namespace

SystemPasteboard::SystemPasteboard(QObject* parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    if (m_clipboard)
        connect(m_clipboard, &QClipboard::dataChanged, this, &SystemPasteboard::clipboardChanged);
}

QByteArray SystemPasteboard::copiedFilesData(const QStringList& paths, bool cut)
{
    QByteArray out = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QUrl& url : fileUrls(paths))
        out += '\n' + url.toEncoded();
    return out;
}

void SystemPasteboard::writeFiles(const QStringList& paths, bool cut)
{
    auto* data = new QMimeData;
    data->setUrls(fileUrls(paths));
    data->setData(kCopiedFiles, copiedFilesData(paths, cut));
    write(data);
}

QStringList SystemPasteboard::readFiles() const
{
    const QMimeData* data = m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return {};
    QList<QUrl> urls = data->urls();
    // The plain URL list comes first; the file managers' format is read only when that list is
    // empty.
    if (urls.isEmpty() && data->hasFormat(kCopiedFiles)) {
        const QList<QByteArray> lines = data->data(kCopiedFiles).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) // the first line is "copy" or "cut"
            urls << QUrl::fromEncoded(lines[i].trimmed());
    }
    QStringList paths;
    for (const QUrl& url : std::as_const(urls)) {
        if (const std::optional<QString> path = FileUrl::localPath(url))
            paths << *path;
    }
    return paths;
}

bool SystemPasteboard::writePicture(const Picture& picture)
{
    if (!m_clipboard)
        return false;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(picture.path)});
    // Raw bytes win over the decoded image but need a MIME type to be used; with neither, the
    // file's URL goes alone.
    if (!picture.data.isEmpty() && !picture.mimeType.isEmpty())
        data->setData(picture.mimeType, picture.data);
    else if (!picture.image.isNull())
        data->setImageData(picture.image);
    write(data);
    return true;
}

void SystemPasteboard::clear()
{
    ++m_changeCount;
    m_written.clear();
    if (!m_clipboard)
        return;
    m_writing = true;
    m_clipboard->clear(QClipboard::Clipboard);
    m_writing = false;
}

void SystemPasteboard::write(QMimeData* data)
{
    // Counted before the clipboard is touched, so whoever hears its signal already reads the new
    // count.
    ++m_changeCount;
    if (!m_clipboard) {
        delete data;
        return;
    }
    // Kept for a signal that comes after m_writing is false again; the QPointer turns null once
    // the data is deleted.
    m_written = data;
    m_writing = true;
    m_clipboard->setMimeData(data, QClipboard::Clipboard); // takes ownership
    m_writing = false;
}

void SystemPasteboard::clipboardChanged()
{
    // Our own writes were counted when made; some platforms report them
    // during the write, others later while the data is still ours.
    if (m_writing)
        return;
    if (m_written && m_clipboard->mimeData(QClipboard::Clipboard) == m_written.data())
        return;
    ++m_changeCount;
}
