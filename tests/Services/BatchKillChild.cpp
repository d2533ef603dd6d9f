// Test helper: runs one batch over every file of a folder, slowly (a short
// sleep at each step of each image), so the test can kill it at a random
// moment. Prints "done" at the end.
//   lumvex_batch_kill_child keep|replace FOLDER
#include "Platform/FreedesktopTrash.h"
#include "Services/BatchProcessor.h"
#include "Services/FileOperations.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    FileOperations::setTrash(std::make_shared<FreedesktopTrash>());
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QList<ImageRecord> images;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        ImageRecord r;
        r.path = folder + QLatin1Char('/') + name;
        r.filename = name;
        images << r;
    }
    BatchSettings settings;
    settings.format = BatchSettings::OutputFormat::jpeg;
    if (qstrcmp(argv[1], "replace") == 0)
        settings.originalMode = BatchSettings::OriginalMode::replace;
    BatchProcessor::Options options;
    options.hook = [](BatchProcessor::Stage, const QString&) { QThread::msleep(15); };
    const BatchSummary summary = BatchProcessor::run(images, settings, {}, {}, options);
    printf("done %d\n", int(summary.succeededCount()));
    fflush(stdout);
    return summary.succeededCount() == images.size() ? 0 : 1;
}
