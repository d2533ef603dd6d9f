/*
 * Makes the decisions of a batch before pixels are touched, and the numbers and texts shown around
 * it. NamePlanner gives each record a folder and an output name, remembering the names handed out
 * per resolved folder, so its answers depend on the order of calls. The resize settings are
 * reduced to one long edge in pixels, and the road then says whether an item is encoded anew,
 * copied or left alone. Whether a name is taken on disk is asked through callbacks.
 */
#include "Services/BatchPlanner.h"

#include "Utilities/DerivedName.h"
#include "Utilities/Localization.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

qsizetype BatchSummary::succeededCount() const
{
    // An output path is what marks success, so this count and the length of failures() add up to
    // all results.
    return std::count_if(results.begin(), results.end(), [](const auto& r) { return r.outputPath.has_value(); });
}

QList<BatchItemResult> BatchSummary::failures() const
{
    QList<BatchItemResult> out;
    for (const auto& r : results) {
        if (!r.outputPath)
            out.append(r);
    }
    return out;
}

qsizetype BatchSummary::watermarkSkippedCount() const
{
    return std::count_if(results.begin(), results.end(), [](const auto& r) { return r.watermarkSkipped; });
}

qsizetype BatchSummary::resizeClampedCount() const
{
    return std::count_if(results.begin(), results.end(), [](const auto& r) { return r.resizeClamped; });
}

qsizetype BatchSummary::adjustmentSkippedCount() const
{
    return std::count_if(results.begin(), results.end(), [](const auto& r) { return r.adjustmentSkipped; });
}

QList<BatchItemResult> BatchSummary::resizeSkipped() const
{
    QList<BatchItemResult> out;
    for (const BatchItemResult& r : results) {
        // An item that failed is left out here, because failures() already lists it.
        if (r.resizeSkipped && r.outputPath)
            out.append(r);
    }
    return out;
}

QList<BatchItemResult> BatchSummary::depthReduced() const
{
    QList<BatchItemResult> out;
    for (const BatchItemResult& r : results) {
        if (r.reducedToBits && r.outputPath)
            out.append(r);
    }
    return out;
}

namespace BatchPlanner {

using Mode = BatchSettings::ResizeMode;

int workerCount(int cores)
{
    // Half the cores, held between 2 and 4: one core gives 2, six give 3, sixteen give 4.
    return std::min(std::max(cores / 2, 2), 4);
}

QString paddedNumber(qint64 number, int digits)
{
    // The width is a minimum and cuts nothing off: 1234 at three digits stays "1234", while -7
    // becomes "-007", with the sign outside the padding.
    const int width = std::clamp(digits, 1, 6);
    // The magnitude as unsigned, so the smallest 64-bit number has one too.
    const quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    const QString text = QString::number(magnitude).rightJustified(width, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + text : text;
}

qint64 renameNumber(qint64 start, qint64 index)
{
    qint64 out = 0;
    // Stops at the end of the 64-bit range instead of wrapping. Later items then share a number,
    // and plannedOutputName tells their names apart.
    if (__builtin_add_overflow(start, index, &out))
        return index > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

namespace {

// A prefix is typed text: a "/" in it would name another folder ("../x"),
// so it stands as "_", as does a NUL.
QString namePart(QString text)
{
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QChar(0), QLatin1Char('_'));
    return text;
}

} // namespace

QString renamePreview(const BatchSettings& settings)
{
    // Keeping the original format gives no extension to show, so "jpg" stands in for it. The
    // number is that of the first item.
    const QString extension = fileExtension(settings.format).value_or(QStringLiteral("jpg"));
    return namePart(settings.renamePrefix) + paddedNumber(settings.renameStartNumber, settings.renameDigits)
        + QLatin1Char('.') + extension;
}

// Tries candidates for n = 0, 1, 2 and so on until one is free, and claims it in `used`. Asking
// twice for the same record therefore gives two different names.
QString plannedOutputName(const ImageRecord& record, qint64 index, const BatchSettings& settings, UsedNames& used,
                          const std::function<bool(const QString& name)>& exists)
{
    const QFileInfo source(record.path);
    QString extension = fileExtension(settings.format).value_or(source.suffix());
    if (extension.isEmpty())
        extension = QStringLiteral("jpg");
    // With the prefix "trip-", start number 5 and three digits, the item at index 2 gets the stem
    // "trip-007". Without renaming, "a.b.jpg" keeps "a.b".
    const QString stem = settings.renameEnabled
        ? namePart(settings.renamePrefix) + paddedNumber(renameNumber(settings.renameStartNumber, index), settings.renameDigits)
        : source.completeBaseName();
    const bool replacing = settings.isReplacing();
    for (int n = 0;; ++n) {
        const QString name = DerivedName::candidate(stem, QString(), n, extension);
        // Compared in lower case, so "A.jpg" and "a.jpg" clash, as they would on a file system
        // that ignores case.
        const QString key = name.toLower();
        if (used.contains(key))
            continue;
        // When replacing, a file already there is no obstacle, but the check above still keeps two
        // items of the batch from writing to one name.
        if (!replacing && exists && exists(name))
            continue;
        used.insert(key);
        return name;
    }
}

NamePlanner::NamePlanner(std::function<QString(const QString&)> resolve) : m_resolve(std::move(resolve)) {}

// Different spellings of a folder that resolve to one path share one set of used names. An empty
// answer falls back to the folder as given, and either result is cached.
QString NamePlanner::resolved(const QString& folder)
{
    auto it = m_resolvedCache.constFind(folder);
    if (it != m_resolvedCache.constEnd())
        return *it;
    QString path = m_resolve ? m_resolve(folder) : QString();
    if (path.isEmpty())
        path = folder;
    m_resolvedCache.insert(folder, path);
    return path;
}

BatchPlan NamePlanner::plan(const ImageRecord& record, qint64 index, const BatchSettings& settings,
                            const std::function<bool(const QString& folder, const QString& name)>& exists)
{
    BatchPlan plan;
    plan.record = record;
    // A custom destination with no folder set falls back to the source's own folder.
    plan.folder = settings.destination == BatchSettings::Destination::customFolder && settings.outputFolder
        ? *settings.outputFolder
        : QFileInfo(record.path).absolutePath();
    plan.isReplace = settings.isReplacing();
    // The names are kept under the resolved path, while the plan and the `exists` question use the
    // folder as it was given.
    UsedNames& used = m_used[resolved(plan.folder)];
    plan.outputName = plannedOutputName(record, index, settings, used, [&](const QString& name) {
        return exists && exists(plan.folder, name);
    });
    return plan;
}

namespace {

// A size with a side below 1 counts as unknown, which also keeps targetLongEdge from dividing by
// zero.
std::optional<QSize> usable(const std::optional<QSize>& size)
{
    if (size && size->width() >= 1 && size->height() >= 1)
        return size;
    return std::nullopt;
}

} // namespace

bool needsOrientedSize(const BatchSettings& settings)
{
    // Width and height depend on which way up the picture is; the long edge and a percentage come
    // out the same either way.
    return settings.resizeMode == Mode::width || settings.resizeMode == Mode::height;
}

// Reduces each resize mode to a limit on the long edge, the one measure the decoder takes. Nothing
// means the picture keeps its size.
std::optional<Target> targetLongEdge(const BatchSettings& settings, const SourceSizes& sizes)
{
    const Mode mode = settings.resizeMode;
    const int value = settings.resizeValue;
    if (mode == Mode::none || value <= 0)
        return std::nullopt;
    std::optional<QSize> size;
    // The oriented size is used just for the modes that depend on it; otherwise, or when it is
    // unusable, the recorded size comes before the stored one.
    if (needsOrientedSize(settings))
        size = usable(sizes.oriented);
    if (!size)
        size = usable(sizes.recorded);
    if (!size)
        size = usable(sizes.stored);
    if (!size) {
        // A long edge is already the answer and needs no source size. The limit on enlarging
        // cannot be applied in that case.
        if (mode == Mode::longEdge)
            return Target{value, false};
        return std::nullopt;
    }
    double w = size->width();
    double h = size->height();
    // The chosen width or height is that of the turned picture. For 4000 x 3000 turned once, a
    // width of 1500 gives 1500 / 3000 = 0.5 and a long edge of 2000.
    if (settings.isAdjusting() && settings.adjustments.rotationQuarterTurns % 2 != 0)
        std::swap(w, h);
    const double longSide = std::max(w, h);
    double factor = 1;
    switch (mode) {
    case Mode::longEdge: factor = value / longSide; break;
    case Mode::width: factor = value / w; break;
    case Mode::height: factor = value / h; break;
    case Mode::percent: factor = value / 100.0; break;
    case Mode::none: break;
    }
    if (factor == 1)
        return std::nullopt;
    // Enlarging stops at three times the source, and the flag reports it: 400 x 300 with a long
    // edge of 2000 asks for factor 5, gets 1200 and is marked as limited.
    const double edge = std::round(std::min(factor, 3.0) * longSide);
    // Clamped while still a double, because converting one beyond the range of int is undefined.
    const int pixels = int(std::clamp(edge, 1.0, double(std::numeric_limits<int>::max())));
    return Target{pixels, factor > 3};
}

bool isReencodable(const QString& e)
{
    // Expects a lower-case extension without the dot. A GIF is not in the set, so under the
    // original format road() does not encode it anew.
    static const QSet<QString> extensions = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
        QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("bmp"),
    };
    return extensions.contains(e);
}

RoadChoice road(const BatchPlan& plan, const BatchSettings& settings, bool hasTarget, bool multiPage)
{
    const bool watermark = settings.wantsWatermark();
    const bool adjusting = settings.isAdjusting();
    const bool original = settings.format == BatchSettings::OutputFormat::original;
    const bool reencodable = isReencodable(QFileInfo(plan.record.path).suffix().toLower()) && !multiPage;
    // A chosen format forces encoding. Under the original format it takes both a source that can
    // be encoded and something to do; a multi-page TIFF with a watermark is copied instead, with
    // the watermark flagged as not applied.
    if (!original || (reencodable && (hasTarget || settings.recompressOriginal || watermark || adjusting)))
        return {Road::reencode, false, false};
    if (watermark || adjusting)
        return {Road::copy, watermark, adjusting, hasTarget};
    // Replacing a file with an unchanged copy of itself has no use, so it stays where it is. Names
    // differing in case alone count as the same.
    if (plan.isReplace && plan.outputName.toLower() == plan.record.filename.toLower())
        return {Road::leaveInPlace, false, false, hasTarget};
    return {Road::copy, false, false, hasTarget};
}

ImageEncoder::Type encoderType(BatchSettings::OutputFormat format, const QString& lowerExtension)
{
    using F = BatchSettings::OutputFormat;
    using T = ImageEncoder::Type;
    switch (format) {
    // The extension matters for the original format alone; the other choices name their encoder
    // directly.
    case F::original: return ImageEncoder::typeForExtension(lowerExtension);
    case F::jpeg: return T::jpeg;
    case F::png: return T::png;
    case F::webp: return T::webp;
    case F::heic: return T::heic;
    case F::tiff: return T::tiff;
    case F::avif: return T::avif;
    case F::gif: return T::gif;
    }
    return T::jpeg;
}

std::optional<double> qualityFor(ImageEncoder::Type type, double quality)
{
    using T = ImageEncoder::Type;
    // For the remaining types an empty result stands for having no quality to set.
    if (type == T::jpeg || type == T::webp || type == T::heic || type == T::avif)
        return quality;
    return std::nullopt;
}

QList<BatchSettings::OutputFormat> availableFormats(bool webp, bool avif)
{
    QList<BatchSettings::OutputFormat> out;
    // Keeps the order of the enum's cases; just WebP and AVIF can drop out.
    for (const auto f : EnumCases<BatchSettings::OutputFormat>::all) {
        if ((f == BatchSettings::OutputFormat::webp && !webp) || (f == BatchSettings::OutputFormat::avif && !avif))
            continue;
        out.append(f);
    }
    return out;
}

QString qualityText(double quality)
{
    return Localization::format("%lld%", qlonglong(ImageEncoder::qualityPercent(quality)));
}

bool showsQualitySlider(BatchSettings::OutputFormat format, bool recompressOriginal)
{
    if (format == BatchSettings::OutputFormat::original)
        return recompressOriginal;
    return BatchSettings::isLossy(format);
}

QString percentText(double value)
{
    // Cuts toward zero, so 99.9 shows as 99. Infinity and NaN show as 0, as converting them to an
    // integer is undefined.
    const qlonglong whole = std::isfinite(value) ? qlonglong(std::trunc(value)) : 0;
    return Localization::format("%lld%", whole);
}

ValueText adjustmentValueText(double value, double defaultValue, const QString& unit)
{
    const double d = value - defaultValue;
    // Written as a negated comparison so that a NaN also lands here and shows as unchanged.
    if (!(std::abs(d) >= 0.0005))
        return {QStringLiteral("0") + unit, true};
    // Degrees to the nearest whole one, the rest to two places.
    const bool degrees = unit == QStringLiteral("°");
    const QString digits = QString::asprintf(degrees ? "%+.0f" : "%+.2f", d);
    // The number is read back from the printed digits, so it agrees with what is shown: 1.254
    // against a default of 1 gives "+0.25" and 0.25. A rounded "-0" would parse as negative zero,
    // hence the 0.0 below.
    const double shown = digits.toDouble();
    return {digits + unit, false, shown == 0 ? 0.0 : shown};
}

std::optional<int> singleImageDimension(const QList<ImageRecord>& images, Mode mode)
{
    // Several images have no one size to offer, so the field is filled in for a lone image.
    if (images.size() != 1)
        return std::nullopt;
    const ImageRecord& r = images.front();
    if (!r.width || !r.height || *r.width < 1 || *r.height < 1)
        return std::nullopt;
    switch (mode) {
    case Mode::longEdge: return std::max(*r.width, *r.height);
    case Mode::width: return *r.width;
    case Mode::height: return *r.height;
    default: return std::nullopt;
    }
}

// Keeps the number sensible when its unit changes between pixels and percent: 1920 pixels become
// 100 percent, as 1920 lies outside 5 to 300. A known dimension takes precedence over the old
// number.
int resizeValueAfterModeChange(Mode mode, int value, std::optional<int> dimension)
{
    switch (mode) {
    case Mode::none: return value;
    case Mode::longEdge:
    case Mode::width:
    case Mode::height:
        if (dimension)
            return *dimension;
        return value >= 1 ? value : 1920;
    case Mode::percent: return value >= 5 && value <= 300 ? value : 100;
    }
    return value;
}

int clampedPercent(int value)
{
    return std::clamp(value, 5, 300);
}

QString failureReason(const BatchItemResult& result)
{
    return result.errorMessage.value_or(Localization::text("未知错误"));
}

std::optional<QString> sharedFailureReason(const QList<BatchItemResult>& failures)
{
    // One failure has nothing to share its reason with. The shown texts are compared, so items
    // without a message agree on the text for an unknown error.
    if (failures.size() < 2)
        return std::nullopt;
    const QString first = failureReason(failures.front());
    for (const auto& f : failures) {
        if (failureReason(f) != first)
            return std::nullopt;
    }
    return first;
}

} // namespace BatchPlanner
