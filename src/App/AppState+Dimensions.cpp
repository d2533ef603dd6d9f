/*
 * Reads missing pixel sizes on worker threads and folds them into the shown lists in batches. A
 * pass collects the paths, keeps a limited number of reads running, and starts a new read as each
 * one ends. Results are applied only while the folder or album they were read for is still shown.
 * The last read ends the pass, which then queues the image rows for the database.
 */
#include "App/AppState.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include "Utilities/Async.h"

// One pass over the pixel sizes still missing in the shown list.
struct AppState::DimensionPass {
    BrowseSource source;
    QStringList paths;
    // Index of the first path not yet handed to a worker; the pass is over once it reaches the end
    // and `running` is back to 0.
    qsizetype next = 0;
    int running = 0;
    QHash<QString, QSize> batch;
    QElapsedTimer sinceApplied;
    // Reads under way cannot be recalled; they still come back, see this flag and drop their
    // result.
    bool cancelled = false;
};

void AppState::cancelDimensionPass()
{
    if (m_dimensionPass) {
        m_dimensionPass->cancelled = true;
        m_dimensionPass.reset();
    }
}

void AppState::fillDimensionsInBackground(const BrowseSource& source)
{
    cancelDimensionPass();
    auto pass = std::make_shared<DimensionPass>();
    pass->source = source;
    for (const ImageRecord& r : std::as_const(m_images)) {
        if (!r.width && isImage(r))
            pass->paths.append(r.path);
    }
    pass->sinceApplied.start();
    // Set before any read starts, so that cancelDimensionPass() can reach this pass from here on.
    m_dimensionPass = pass;

    if (pass->paths.isEmpty()) {
        // Still a pass of its own: it ends in a later turn and stores the rows.
        QTimer::singleShot(0, this, [this, pass] {
            if (!pass->cancelled)
                finishDimensionPass(pass);
        });
        return;
    }
    // With 10 paths, 6 reads start here; the other 4 start one by one as earlier reads end, so no
    // more than 6 run at once.
    while (pass->running < maxPixelSizeReaders && pass->next < pass->paths.size())
        startNextPixelRead(pass);
}

void AppState::startNextPixelRead(const std::shared_ptr<DimensionPass>& pass)
{
    const QString path = pass->paths[pass->next++];
    ++pass->running;
    // Copied, so the worker uses neither `this` nor the pass; the pass has no lock and is changed
    // only in the completion.
    PixelSizeReader reader = m_deps.pixelSizeReader;
    Async::run(this, m_pixelReaders.get(), [reader, path]() -> std::optional<QSize> {
        return reader ? reader(path) : std::nullopt;
    }, [this, pass, path](std::optional<QSize> size) { pixelReadFinished(pass, path, size); });
}

void AppState::pixelReadFinished(const std::shared_ptr<DimensionPass>& pass, const QString& path,
                                 std::optional<QSize> size)
{
    --pass->running;
    if (pass->cancelled)
        return;
    if (size)
        pass->batch.insert(path, *size);
    if (pass->next < pass->paths.size())
        startNextPixelRead(pass);
    // Looked at only when a read ends, so a batch can wait longer than the interval if reads are
    // slow.
    if (pass->sinceApplied.elapsed() > dimensionPublishMilliseconds) {
        applyDimensions(pass->batch, pass->source);
        pass->batch.clear();
        pass->sinceApplied.restart();
    }
    if (pass->running == 0 && pass->next >= pass->paths.size())
        finishDimensionPass(pass);
}

void AppState::finishDimensionPass(const std::shared_ptr<DimensionPass>& pass)
{
    applyDimensions(pass->batch, pass->source);
    pass->batch.clear();
    // Applying the sizes may have led to a newer pass, which must not be cleared here.
    if (m_dimensionPass == pass)
        m_dimensionPass.reset();

    const std::optional<BrowseSource> current = currentSource();
    if (current && *current == pass->source && m_deps.imageRowWriter) {
        QList<ImageRecord> rows;
        for (const ImageRecord& r : std::as_const(m_images)) {
            if (isImage(r))
                rows.append(r);
        }
        ImageRowWriter writer = m_deps.imageRowWriter;
        // The worker gets its own copies of the writer and the rows, so later changes to m_images
        // do not reach it.
        m_databaseWriter->start([writer, rows] { writer(rows); });
    }
    Q_EMIT dimensionPassFinished();
}

void AppState::applyDimensions(const QHash<QString, QSize>& batch, const BrowseSource& source)
{
    if (batch.isEmpty())
        return;
    const std::optional<BrowseSource> current = currentSource();
    if (!current || !(*current == source))
        return;
    auto fold = [&batch](QList<ImageRecord> list) {
        for (ImageRecord& r : list) {
            auto it = batch.constFind(r.path);
            if (it != batch.constEnd()) {
                r.width = it->width();
                r.height = it->height();
            }
        }
        return list;
    };
    // The two lists hold separate copies of the records, so both need the sizes.
    setImages(fold(m_images), true);
    setDisplayedImages(fold(m_displayedImages), true);
}
