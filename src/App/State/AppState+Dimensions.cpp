#include "App/State/AppState.h"

#include "Utilities/Async.h"
#include "Utilities/Cancellation.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

// One pass over the pixel sizes still missing in the shown list.
struct AppState::DimensionPass {
    BrowseSource source;
    QStringList paths;
    qsizetype next = 0;
    int running = 0;
    QHash<QString, QSize> batch;
    QElapsedTimer sinceApplied;
    bool cancelled = false;
    CancellationToken token; // stops a chunk being read once the pass is cancelled
};

namespace {

// `rowOf` names the first row of each path; a list that repeats a path is
// walked whole so every copy gets its size.
void applySizes(QList<ImageRecord>& records, QList<ImageRecord>& added, const QHash<QString, qsizetype>& rowOf,
                bool repeatedPaths, const QHash<QString, QSize>& batch)
{
    const auto set = [](ImageRecord& r, const QSize& size) {
        r.width = size.width();
        r.height = size.height();
    };
    const auto stored = [&](qsizetype row) -> ImageRecord& {
        return row < records.size() ? records[row] : added[row - records.size()];
    };
    if (repeatedPaths) {
        for (qsizetype row = 0; row < records.size() + added.size(); ++row) {
            ImageRecord& r = stored(row);
            const auto it = batch.constFind(r.path);
            if (it != batch.constEnd())
                set(r, *it);
        }
        return;
    }
    for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
        const auto row = rowOf.constFind(it.key());
        if (row != rowOf.cend())
            set(stored(*row), *it);
    }
}

} // namespace

void AppState::cancelDimensionPass()
{
    if (m_dimensionPass) {
        m_dimensionPass->cancelled = true;
        m_dimensionPass->token.cancel();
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
    m_dimensionPass = pass;

    if (pass->paths.isEmpty()) {
        // Still a pass of its own: it ends in a later turn and stores the rows.
        QTimer::singleShot(0, this, [this, pass] {
            if (!pass->cancelled)
                finishDimensionPass(pass);
        });
        return;
    }
    while (pass->running < maxPixelSizeReaders && pass->next < pass->paths.size())
        startNextPixelRead(pass);
}

void AppState::startNextPixelRead(const std::shared_ptr<DimensionPass>& pass)
{
    // A large folder is read in chunks: one result per chunk instead of per
    // file keeps the interface thread free (100,000 files would otherwise
    // post 100,000 results while the user types). A small one still spreads
    // over every reader.
    const qsizetype remaining = pass->paths.size() - pass->next;
    const qsizetype chunk = std::clamp<qsizetype>(remaining / (maxPixelSizeReaders * 4), 1, 64);
    const QStringList paths = pass->paths.mid(pass->next, chunk);
    pass->next += chunk;
    ++pass->running;
    PixelSizeReader reader = m_deps.pixelSizeReader;
    const CancellationToken token = pass->token;
    Async::run(this, m_pixelReaders.get(), [reader, paths, token] {
        QHash<QString, QSize> sizes;
        for (const QString& path : paths) {
            if (token.isCancelled())
                break;
            if (const std::optional<QSize> size = reader ? reader(path) : std::nullopt)
                sizes.insert(path, *size);
        }
        return sizes;
    }, [this, pass](const QHash<QString, QSize>& sizes) { pixelReadsFinished(pass, sizes); });
}

void AppState::pixelReadsFinished(const std::shared_ptr<DimensionPass>& pass, const QHash<QString, QSize>& sizes)
{
    --pass->running;
    if (pass->cancelled)
        return;
    pass->batch.insert(sizes);
    if (pass->next < pass->paths.size())
        startNextPixelRead(pass);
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
    if (m_dimensionPass == pass)
        m_dimensionPass.reset();

    const std::optional<BrowseSource> current = currentSource();
    if (current && *current == pass->source && m_deps.imageRowWriter) {
        // The list is shared, not copied: picking the images of 20,000 rows
        // here held the window 50-150 ms after a large folder's sizes came in.
        ImageRowWriter writer = m_deps.imageRowWriter;
        m_databaseWriter->start([writer, images = m_images] {
            QList<ImageRecord> rows;
            rows.reserve(images.size());
            for (const ImageRecord& r : images) {
                if (isImage(r))
                    rows.append(r);
            }
            writer(rows);
        });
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
    // Sizes go to their rows through the lists' path tables: walking and copying
    // two 100,000-record lists for every batch held the window 80–180 ms twice a
    // second while a large folder's sizes came in.
    // Each table is read before its list is taken out of the state.
    const QHash<QString, qsizetype>& imageRows = imageRowOfPath();
    // Taken out of the state, so that records held nowhere else are sized in
    // place; the listing keeps only its rows meanwhile.
    ImageRows listed = std::exchange(m_images, {});
    QList<ImageRecord> records = listed.records();
    QList<ImageRecord> added = listed.added();
    listed = listed.withRecords({}, {});
    applySizes(records, added, imageRows, m_imagesRepeatPaths, batch);
    setImages(listed.withRecords(std::move(records), std::move(added)), true);
    // The shown rows point into the records: the same rows of the sized ones.
    setDisplayedImages(m_displayedImages.withRecords(m_images.records(), m_images.added()), true);
}
