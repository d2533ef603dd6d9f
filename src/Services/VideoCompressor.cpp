/*
 * Works out what a compression should produce and words its state for display. outputSize comes
 * first, because bitrate takes its result and falls back on recommendedBitrate for that output's
 * shorter side. On the display side, ItemStatus values are built by the factories, worded by
 * statusText, and summed by savings over a whole list. The functions work from their arguments and
 * the current locale and language; the one thing kept between calls is a constant set of
 * extensions.
 */
#include "Services/VideoCompressor.h"

#include "Utilities/DerivedName.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace VideoCompressor {

QString rawValue(Codec codec)
{
    return codec == Codec::hevc ? QStringLiteral("hevc") : QStringLiteral("h264");
}

std::optional<Codec> codecFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("h264"))
        return Codec::h264;
    if (raw == QLatin1String("hevc"))
        return Codec::hevc;
    return std::nullopt;
}

int rawValue(Resolution resolution)
{
    return int(resolution);
}

std::optional<Resolution> resolutionFromRawValue(int raw)
{
    // Only listed heights are accepted: 720 gives p720, while 900 gives nothing rather than an
    // enum value without a name.
    for (const Resolution r : allResolutions) {
        if (int(r) == raw)
            return r;
    }
    return std::nullopt;
}

QString title(Codec codec)
{
    return codec == Codec::hevc ? Localization::text("HEVC / H.265（同画质更小）")
                                : Localization::text("H.264（兼容性最好）");
}

QString title(Resolution resolution)
{
    switch (resolution) {
    case Resolution::original: return Localization::text("保持原尺寸");
    case Resolution::p2160: return Localization::text("4K（2160p）");
    default: return QString::number(int(resolution)) + QLatin1Char('p');
    }
}

QString bitrateTitle(double mbps)
{
    // Format 'g' drops trailing zeros, so 8.0 reads "8" and 2.5 keeps its decimal.
    if (mbps == 0)
        return Localization::text("自动（按分辨率推荐）");
    // A no-break space: the number and its unit stay on one line.
    return QLocale().toString(mbps, 'g', 6) + QStringLiteral("\u00a0Mbps");
}

const QSet<QString>& supportedExtensions()
{
    // Built on the first call and alive until the program ends, so the returned reference stays
    // valid.
    static const QSet<QString> set{QStringLiteral("mp4"), QStringLiteral("mov"),  QStringLiteral("m4v"),
                                   QStringLiteral("3gp"), QStringLiteral("3g2"),  QStringLiteral("mpg"),
                                   QStringLiteral("mpeg"), QStringLiteral("mts"), QStringLiteral("m2ts")};
    return set;
}

bool isSupported(const QString& path)
{
    // Judges by the name alone, without opening the file. The set is lower case, hence toLower:
    // "A.MOV" matches.
    return supportedExtensions().contains(QFileInfo(path).suffix().toLower());
}

QString CompressError::errorDescription() const
{
    switch (kind) {
    case cannotRead: return Localization::format("无法读取：%@", detail);
    case cannotWrite: return Localization::format("写入失败：%@", detail);
    case noVideoTrack: return Localization::text("文件里没有视频轨道。");
    case cancelled: return Localization::text("已取消。");
    }
    return QString();
}

std::int64_t recommendedBitrate(int shortSide, Codec codec)
{
    // The steps lie just below the usual heights: 1080 gets 8 Mbit/s, 720 gets 4 and 480 gets 2.
    const std::int64_t base = shortSide >= 1440 ? 20 : shortSide >= 1000 ? 8 : shortSide >= 700 ? 4 : 2;
    // In tenths, so 0.6 × 8 Mbit/s is exactly 4 800 000.
    const std::int64_t factorTenths = codec == Codec::hevc ? 6 : 10;
    return base * factorTenths * 100000;
}

Size outputSize(int width, int height, Resolution resolution)
{
    // Converted to double before abs, because the most negative int has no positive counterpart.
    const double w = std::abs(double(width));
    const double h = std::abs(double(height));
    const double shortSide = std::min(w, h);
    const double target = double(rawValue(resolution));
    // The raw value of original is 0, so it must be excluded here or every frame would shrink to
    // nothing.
    const double scale = resolution != Resolution::original && shortSide > target ? target / shortSide : 1.0;
    // Rounding half the side and doubling it gives an even number. For 1366×768 at p720 the scale
    // is 0.9375: 1280.625 becomes 1280 and 768 becomes 720.
    const auto even = [scale](double side) { return std::max(2, int(std::lround(side * scale / 2.0)) * 2); };
    return {even(w), even(h)};
}

std::int64_t bitrate(const Settings& settings, Size output, std::int64_t sourceBitsPerSecond)
{
    // A rate of zero or below selects the recommendation, which depends on the output's size and
    // not on the source's.
    std::int64_t rate = settings.bitrateMbps > 0
                            ? std::int64_t(settings.bitrateMbps * 1000000.0)
                            : recommendedBitrate(std::min(output.width, output.height), settings.codec);
    // Spending more bits than the source has gains nothing: 8 000 000 recommended for a 5 000 000
    // source becomes 5 000 000. A source rate of 0 means unknown and sets no cap.
    if (sourceBitsPerSecond > 0)
        rate = std::min(rate, sourceBitsPerSecond);
    return rate;
}

QString outputName(const QString& source, int n)
{
    // completeBaseName drops only the last extension: "a.b.mov" → "a.b".
    return DerivedName::candidate(QFileInfo(source).completeBaseName(), DerivedName::suffix(DerivedName::Made::compressed),
                                  n == 0 ? 0 : n + 1, QStringLiteral("mp4"));
}

double progressFraction(double seconds, double duration)
{
    // Without this test a NaN duration would fail the comparison below, count as 0.001 and make
    // nearly every frame look finished.
    if (std::isnan(duration))
        return 0;
    const double fraction = seconds / (duration > 0.001 ? duration : 0.001);
    // Infinite seconds over an infinite duration give NaN, which std::min would not turn into a
    // usable fraction.
    if (std::isnan(fraction) || fraction < 0)
        return 0;
    return std::min(fraction, 1.0);
}

// ---- What the sheet shows

ItemStatus ItemStatus::runningAt(double fraction)
{
    // Fields belonging to other kinds keep their defaults, so two statuses of one kind compare
    // equal when their own data does.
    ItemStatus s;
    s.kind = Kind::running;
    s.fraction = fraction;
    return s;
}

ItemStatus ItemStatus::doneWith(const Result& result)
{
    ItemStatus s;
    s.kind = Kind::done;
    s.output = result.output;
    s.inputBytes = result.inputBytes;
    s.outputBytes = result.outputBytes;
    s.droppedAudio = result.droppedAudioTracks;
    return s;
}

ItemStatus ItemStatus::failedWith(const QString& message)
{
    ItemStatus s;
    s.kind = Kind::failed;
    s.message = message;
    return s;
}

ItemStatus ItemStatus::of(Kind kind)
{
    ItemStatus s;
    s.kind = kind;
    return s;
}

int percent(double fraction)
{
    // Written as a negation so that NaN also ends up as 0; converting NaN to int is undefined.
    if (!(fraction > 0))
        return 0;
    // Truncation keeps 100 for a fraction that has reached 1: 0.999 gives 99.
    return int(std::min(fraction, 1.0) * 100);
}

StatusText statusText(const ItemStatus& status)
{
    switch (status.kind) {
    case ItemStatus::pending: return {Localization::text("待压缩"), {}};
    case ItemStatus::running:
        // A "%%" still present after formatting is reduced to a single percent sign.
        return {Localization::format("%lld%%", percent(status.fraction)).replace(QStringLiteral("%%"), QStringLiteral("%")),
                {}};
    case ItemStatus::done: {
        StatusText out{Localization::format("%@ → %@", InfoFormatters::fileSize(status.inputBytes),
                                            InfoFormatters::fileSize(status.outputBytes)),
                       {}};
        // The warning begins with a comma because it continues the size text.
        if (status.droppedAudio >= 1)
            out.warning = Localization::format("，去掉了 %lld 条无法处理的音轨", status.droppedAudio);
        return out;
    }
    case ItemStatus::failed: return {Localization::text("失败"), {}};
    case ItemStatus::unsupported: return {Localization::text("不支持，跳过"), {}};
    case ItemStatus::cancelled: return {Localization::text("已取消"), {}};
    }
    return {};
}

OverallProgress overallProgress(int completedCount, std::optional<double> currentFraction, int supportedCount)
{
    // No current fraction counts as 0. Two completed items and a half-done third, out of four,
    // give 2.5 of 4.
    const double current = currentFraction ? std::clamp(*currentFraction, 0.0, 1.0) : 0.0;
    const double total = supportedCount > 0 ? double(supportedCount) : 1.0;
    return {std::min(double(completedCount) + current, total), total};
}

std::int64_t savings(const QList<ItemStatus>& statuses)
{
    std::int64_t saved = 0;
    // An output that grew takes away from the total: savings of 50 and -20 bytes add up to 30.
    for (const ItemStatus& s : statuses) {
        if (s.kind == ItemStatus::done)
            saved += s.inputBytes - s.outputBytes;
    }
    return saved;
}

QString savingsText(std::int64_t saved)
{
    // Zero counts as a saving; below it the sign is flipped so that the size shown is positive.
    if (saved >= 0)
        return Localization::format("共节省 %@。", InfoFormatters::fileSize(saved));
    return Localization::format("压缩后比原文件大 %@（原视频码率已经很低）。", InfoFormatters::fileSize(-saved));
}

} // namespace VideoCompressor
