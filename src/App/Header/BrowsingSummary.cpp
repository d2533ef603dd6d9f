#include "App/Header/BrowsingSummary.h"

#include "App/State/AppState.h"
#include "Services/FolderScanner.h"
#include "Utilities/DisplayName.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

BrowsingSummary::BrowsingSummary(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
    connect(&m_state, &AppState::imagesChanged, this, [this] {
        m_dirty = true;
        Q_EMIT countsChanged();
    });
}

const BrowsingSummary::Counts& BrowsingSummary::counts() const
{
    if (m_dirty) {
        m_counts = count(m_state.images(), m_kinds);
        m_dirty = false;
        ++m_passes;
    }
    return m_counts;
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
        return DisplayName::of(*folder);
    return QStringLiteral("Lumvex");
}

QString BrowsingSummary::statsText() const
{
    Inputs in;
    in.isScanning = m_state.isScanning();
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
    if (parts.isEmpty())
        return Localization::format("共 %lld 项", qlonglong(in.imageCount));
    return parts.join(QStringLiteral(" · "));
}

BrowsingSummary::Counts BrowsingSummary::count(const QList<ImageRecord>& records, QHash<QString, Kind>& cache)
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
