/*
 * Runs xdg-email as a child process and reports its end through a callback. Both process signals
 * lead to one shared answer, which also frees the process object.
 */
#include "Platform/MailComposer.h"

#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace MailComposer {

QString findTool(const QString& searchPath)
{
    const QStringList folders = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (folders.isEmpty())
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"), folders);
}

void compose(const QString& tool, const QString& path, QObject* context, std::function<void(bool ok)> done)
{
    if (tool.isEmpty()) {
        done(false);
        return;
    }
    auto* process = new QProcess(context);
    // Shared, because each connection below holds its own copy of the lambda.
    auto answered = std::make_shared<bool>(false);
    auto answer = [process, answered, done](bool ok) {
        if (*answered)
            return;
        *answered = true;
        process->deleteLater();
        done(ok);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [answer](QProcess::ProcessError error) {
        // A failed start is not followed by finished(), so it is answered here; a crash arrives
        // below as CrashExit and gives false there.
        if (error == QProcess::FailedToStart)
            answer(false);
    });
    QObject::connect(process, &QProcess::finished, process, [answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
    });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(tool, {QStringLiteral("--attach"), path});
}

} // namespace MailComposer
