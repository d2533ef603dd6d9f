// Test helper: copies or moves one item into a folder with executeTransfer
// and stops at every progress report: it writes the bytes copied so far as a
// line to stdout, then waits for one byte on stdin before going on, so the
// test can kill it at a known point. Prints "done" at the end. "replace"
// copies over an item of the same name, which goes to the Trash.
//   lumvex_transfer_kill_child copy|move|replace SOURCE FOLDER
#include "Services/FileOperations.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const bool move = qstrcmp(argv[1], "move") == 0;
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const auto plan = FileOperations::planTransfer({source}, folder, move, [](const QString&, const QString&) {
        return std::optional(FileOperations::ConflictChoice::Replace);
    });
    if (plan.plan.size() != 1)
        return 3;
    qint64 reported = 0;
    const auto result = FileOperations::executeTransfer(
        plan.plan, move, std::nullopt, CancellationToken::never(), [&](const FileOperations::TransferProgress& p) {
            if (p.bytesCopied == reported)
                return;
            reported = p.bytesCopied;
            printf("%lld\n", static_cast<long long>(reported));
            fflush(stdout);
            char go;
            if (::read(STDIN_FILENO, &go, 1) != 1)
                _exit(4);
        });
    printf("done %d %d\n", int(result.done.size()), int(result.failed.size()));
    fflush(stdout);
    return result.failed.empty() ? 0 : 1;
}
