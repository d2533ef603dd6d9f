// Runs twice in one process: the first image listens on the single-instance
// socket, tears down like main() and replaces itself through the relaunch;
// the second reports whether it got the socket and what argv it was given.
#include "App/Settings/RelaunchArguments.h"
#include "Platform/SingleInstance.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    const std::string executable = RelaunchArguments::executablePath();
    QStringList original;
    for (int i = 0; i < argc; ++i)
        original << QString::fromLocal8Bit(argv[i]);
    const QString socket = qEnvironmentVariable("PROBE_SOCKET");
    const bool second = qEnvironmentVariableIsSet("PROBE_SECOND");

    QStringList again;
    {
        QGuiApplication app(argc, argv);
        SingleInstance instance(socket);
        const bool listened = instance.listen();
        if (second) {
            std::printf("listened=%d pid=%lld\n", int(listened), qint64(QCoreApplication::applicationPid()));
            for (const QString& argument : original)
                std::printf("arg=%s\n", qPrintable(argument));
            return 0;
        }
        std::printf("first listened=%d pid=%lld\n", int(listened), qint64(QCoreApplication::applicationPid()));
        std::fflush(stdout);
        again = RelaunchArguments::forRelaunch(original, QCoreApplication::arguments());
    }
    ::setenv("PROBE_SECOND", "1", 1);
    const int error = RelaunchArguments::exec(executable, again);
    std::printf("exec failed %d\n", error);
    return 1;
}
