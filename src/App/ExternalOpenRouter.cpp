/*
 * Turns command-line arguments into absolute paths and delivers batches of paths to the
 * application state. A batch goes straight through while a state object is attached and is queued
 * otherwise; attaching replays the queue with the batches kept separate.
 */
#include "App/ExternalOpenRouter.h"

#include "App/State/AppState.h"
#include "Platform/PosixFile.h"
#include "Services/FolderScanner.h"
#include "Services/VideoPosterQueue.h"
#include "Utilities/FileUrl.h"

#include <QDir>
#include <QUrl>
#include <QtDebug>

ExternalOpenRouter& ExternalOpenRouter::shared()
{
    static ExternalOpenRouter router;
    return router;
}

QStringList ExternalOpenRouter::pathsFromArguments(const QStringList& arguments, const QString& workingDirectory)
{
    QStringList out;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        QString path;
        if (argument.startsWith(QLatin1String("file:"))) {
            path = FileUrl::localPath(QUrl(argument)).value_or(QString());
        } else if (argument.contains(QLatin1String("://"))) {
            continue;
        } else {
            path = argument;
        }
        if (path.isEmpty() || path.contains(QChar::ReplacementCharacter)) {
            if (!path.isEmpty())
                qWarning().noquote() << "Lumvex: not opened, the name is not valid text:" << path;
            continue;
        }
        // An absolute path ignores the working directory. From /home/u, "../a.png" becomes
        // /home/a.png.
        out.append(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path)));
    }
    return out;
}

void ExternalOpenRouter::readVideoAhead(const QStringList& paths, int side, std::chrono::milliseconds budget)
{
    if (paths.size() != 1 || !QDir::isAbsolutePath(paths.first()))
        return;
    const QString path = QDir::cleanPath(paths.first());
    if (!FolderScanner::isVideoExtension(FolderScanner::formatOf(PosixFile::nameOf(path))))
        return;
    VideoPosterQueue& posters = VideoPosterQueue::shared();
    posters.show(path, side);
    posters.waitFor(path, budget);
}

void ExternalOpenRouter::open(const QStringList& paths)
{
    qInfo().noquote() << QStringLiteral("Lumvex open from outside: %1").arg(paths.join(QStringLiteral(", ")));
    // The pointer turns null when the state object is destroyed, so later batches queue again
    // until the next attach.
    if (m_appState)
        m_appState->openExternally(paths);
    else
        m_pending.append(paths);
}

void ExternalOpenRouter::attach(AppState* state)
{
    m_appState = state;
    if (!m_appState)
        return;
    // The queue is emptied before the first call, so attaching again during the replay cannot
    // deliver a batch twice.
    const QList<QStringList> batches = std::exchange(m_pending, {});
    for (const QStringList& batch : batches)
        m_appState->openExternally(batch);
}
