/*
 * Turns the state's records into a title and a single statistics line, and keeps the costly part,
 * the counting, in a Store that hangs off AppState and is shared by every summary of that state. A
 * change of the records only marks the Store dirty; the next call to counts() makes one pass and
 * clears the mark. statsText() takes a snapshot of the state as Inputs, and its static overload
 * turns that snapshot into text without reading the state.
 */
#include "App/Header/BrowsingSummary.h"

#include "App/Info/ScanNotice.h"
#include "App/Sidebar/SidebarSources.h"
#include "App/State/AppState.h"
#include "Services/FolderScanner.h"
#include "Utilities/DisplayName.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

// The counts of one state's records, kept on the state for every summary.
struct BrowsingSummary::Store : QObject {
    // Being a child of the state, the Store lives as long as the state does and outlasts each
    // summary that refers to it.
    explicit Store(AppState& state)
        : QObject(&state)
    {
        setObjectName(QStringLiteral("lumvexBrowsingCounts"));
        // Connected before any summary's own signal, so a summary told of
        // new records already finds the counts out of date.
        // A batch of pixel sizes leaves kinds and bytes as they were: at
        // 100,000 files each batch would otherwise cost a pass.
        connect(&state, &AppState::imagesChanged, this, [this, &state] {
            if (!state.imagesChangeKeepsFiles())
                dirty = true;
        });
    }

    // Searches the state's direct children and creates the Store on first use. Store has no
    // Q_OBJECT, so dynamic_cast tells it apart; the object name plays no part in the search.
    static Store& of(AppState& state)
    {
        for (QObject* child : state.children()) {
            if (auto* store = dynamic_cast<Store*>(child))
                return *store;
        }
        return *new Store(state);
    }

    // Kept across recounts, so a format seen in an earlier pass is not classified again.
    QHash<QString, Kind> kinds;
    Counts counts;
    // Starts true so that the first counts() makes a pass even if no signal has arrived yet.
    bool dirty = true;
    int passes = 0;
};

// The initialiser of m_store runs before the body, which puts the Store's connection ahead of the
// one below; Qt calls slots in connection order.
BrowsingSummary::BrowsingSummary(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_store(Store::of(state))
{
    connect(&m_state, &AppState::imagesChanged, this, &BrowsingSummary::countsChanged);
    // A refresh that runs long comes to say so with the records unchanged.
    connect(&ScanNotice::of(m_state), &ScanNotice::changed, this, &BrowsingSummary::countsChanged);
}

// The reference points into the shared Store, and a later recount overwrites it in place: copy the
// value to compare old with new.
const BrowsingSummary::Counts& BrowsingSummary::counts() const
{
    if (m_store.dirty) {
        m_store.counts = count(m_state.images(), m_store.kinds);
        m_store.dirty = false;
        ++m_store.passes;
    }
    return m_store.counts;
}

int BrowsingSummary::countPasses() const
{
    return m_store.passes;
}

QString BrowsingSummary::title() const
{
    return title(m_state);
}

QString BrowsingSummary::title(const AppState& state)
{
    if (const std::optional<Album>& album = state.currentAlbum())
        return DisplayName::oneLine(album->name);
    if (const std::optional<QString>& folder = state.currentFolder())
        return SidebarSources::displayName(*folder);
    return QStringLiteral("Lumvex");
}

QString BrowsingSummary::backTitle(const AppState& state)
{
    if (state.currentAlbum() || state.currentFolder())
        return title(state);
    return Localization::text("返回");
}

QString BrowsingSummary::statsText() const
{
    Inputs in;
    in.isScanning = ScanNotice::of(m_state).shows();
    // During a scan the other fields keep their defaults, so counts() is not called and a dirty
    // Store waits until the notice is gone.
    if (!in.isScanning) {
        in.isFiltering = m_state.isFiltering();
        in.displayedCount = m_state.displayedImages().size();
        in.imageCount = m_state.images().size();
        in.subfolderCount = m_state.subfolders().size();
        in.counts = counts();
        in.inAlbum = m_state.currentAlbum().has_value();
        in.albumMissingCount = m_state.albumMissingItems().size();
        in.albumOfflineCount = m_state.albumOfflineCount();
    }
    return statsText(in);
}

QString BrowsingSummary::statsText(const Inputs& in)
{
    if (in.isScanning)
        return Localization::text("正在扫描…");
    QStringList parts;
    // The kinds and the size that follow still cover the full record list, not the filtered one.
    if (in.isFiltering)
        parts << Localization::format("找到 %lld 项（共 %lld 项）", qlonglong(in.displayedCount), qlonglong(in.imageCount));
    if (in.subfolderCount > 0)
        parts << Localization::format("%lld 个文件夹", qlonglong(in.subfolderCount));
    if (in.counts.photos > 0)
        parts << Localization::format("%lld 张照片", qlonglong(in.counts.photos));
    if (in.counts.videos > 0)
        parts << Localization::format("%lld 个视频", qlonglong(in.counts.videos));
    if (in.counts.others > 0)
        parts << Localization::format("%lld 个其他文件", qlonglong(in.counts.others));
    if (in.imageCount > 0)
        parts << Localization::format("共 %@", InfoFormatters::fileSize(in.counts.totalBytes));
    if (in.inAlbum && in.albumMissingCount > 0)
        parts << Localization::format("%lld 项找不到原文件", qlonglong(in.albumMissingCount));
    if (in.inAlbum && in.albumOfflineCount > 0)
        parts << Localization::format("%lld 项所在磁盘未连接", qlonglong(in.albumOfflineCount));
    // One record is enough to add the size part above, so this is reached only with no records and
    // reads "共 0 项".
    if (parts.isEmpty())
        return Localization::format("共 %lld 项", qlonglong(in.imageCount));
    return parts.join(QStringLiteral(" · "));
}

// `cache` is both read and filled. Its key is the format exactly as the record spells it, so two
// spellings of one extension take two entries.
BrowsingSummary::Counts BrowsingSummary::count(const ImageRows& records, QHash<QString, Kind>& cache)
{
    Counts c;
    for (const ImageRecord& r : records) {
        auto it = cache.constFind(r.format);
        if (it == cache.constEnd()) {
            Kind kind = Kind::other;
            if (r.format.isEmpty())
                kind = Kind::other;
            else if (FolderScanner::isVideoExtension(r.format))
                kind = Kind::video;
            else if (FolderScanner::isImageExtension(r.format))
                kind = Kind::photo;
            it = cache.insert(r.format, kind);
        }
        switch (*it) {
        case Kind::photo: ++c.photos; break;
        case Kind::video: ++c.videos; break;
        case Kind::other: ++c.others; break;
        }
        c.totalBytes += r.fileSize;
    }
    return c;
}
