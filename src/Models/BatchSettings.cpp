/*
 * Works out which steps a batch job's settings really ask for and puts the settings into words.
 * The predicates at the top feed both operationSummary() and parametersJSON(), so a step that is
 * switched on but has no effect, such as a watermark without layers, appears in neither.
 * parametersJSON() writes enum values through rawValue(); title() gives the wording to display,
 * and fileExtension() the suffix of an output format.
 */
#include "Models/BatchSettings.h"

#include "Utilities/Localization.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

bool BatchSettings::isReplacing() const
{
    return destination == Destination::originalFolder && originalMode == OriginalMode::replace;
}

bool BatchSettings::isAdjusting() const
{
    return adjustmentsEnabled && !adjustments.isIdentity();
}

bool BatchSettings::wantsWatermark() const
{
    return watermark.enabled && !watermark.layers.empty();
}

bool BatchSettings::isLossy(OutputFormat f)
{
    // original is not counted as lossy, whatever the source file is, so the callers in this file
    // test recompressOriginal beside it.
    return f == OutputFormat::jpeg || f == OutputFormat::webp || f == OutputFormat::heic || f == OutputFormat::avif;
}

QString BatchSettings::operationSummary() const
{
    QStringList words;
    if (format != OutputFormat::original)
        words << QStringLiteral("convert");
    if (resizeMode != ResizeMode::none)
        words << QStringLiteral("resize");
    // A lossy target counts as compressing by itself: JPEG alone gives "convert,compress", while
    // PNG alone gives "convert".
    if (recompressOriginal || isLossy(format))
        words << QStringLiteral("compress");
    if (renameEnabled)
        words << QStringLiteral("rename");
    if (wantsWatermark())
        words << QStringLiteral("watermark");
    // The else belongs to isAdjusting(), which adds a word of its own when true. The list is
    // therefore never empty, and "export" only ever stands alone.
    if (isAdjusting())
        words << QStringLiteral("adjust");
    else if (words.isEmpty())
        words << QStringLiteral("export");
    return words.join(QLatin1Char(','));
}

// Writes only the settings that are in play: a prefix typed while renaming is off, for example, is
// left out.
std::optional<QString> BatchSettings::parametersJSON() const
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), rawValue(format));
    o.insert(QStringLiteral("destination"), rawValue(destination));
    if (destination == Destination::originalFolder)
        o.insert(QStringLiteral("originalMode"), rawValue(originalMode));
    if (isLossy(format) || recompressOriginal)
        o.insert(QStringLiteral("quality"), quality);
    if (resizeMode != ResizeMode::none) {
        o.insert(QStringLiteral("resizeMode"), rawValue(resizeMode));
        o.insert(QStringLiteral("resizeValue"), resizeValue);
    }
    if (renameEnabled) {
        o.insert(QStringLiteral("renamePrefix"), renamePrefix);
        o.insert(QStringLiteral("renameStartNumber"), renameStartNumber);
        o.insert(QStringLiteral("renameDigits"), renameDigits);
    }
    // Only the number of layers is written, not their content.
    if (wantsWatermark())
        o.insert(QStringLiteral("watermarkLayers"), qint64(watermark.layers.size()));
    if (isAdjusting()) {
        const ImageAdjustments& a = adjustments;
        if (a.flipHorizontal)
            o.insert(QStringLiteral("flipHorizontal"), true);
        if (a.flipVertical)
            o.insert(QStringLiteral("flipVertical"), true);
        // An adjustment at its neutral value is left out, so a missing key means no change: 0
        // here, 1 for gamma.
        if (a.hueDegrees != 0)
            o.insert(QStringLiteral("hueDegrees"), a.hueDegrees);
        // The three balances go together: with only red changed, green and blue are written as 0.
        if (a.redBalance != 0 || a.greenBalance != 0 || a.blueBalance != 0) {
            o.insert(QStringLiteral("redBalance"), a.redBalance);
            o.insert(QStringLiteral("greenBalance"), a.greenBalance);
            o.insert(QStringLiteral("blueBalance"), a.blueBalance);
        }
        if (a.gamma != 1)
            o.insert(QStringLiteral("gamma"), a.gamma);
        if (a.sharpen != 0)
            o.insert(QStringLiteral("sharpen"), a.sharpen);
        if (a.blur != 0)
            o.insert(QStringLiteral("blur"), a.blur);
    }
    // A value JSON cannot hold (NaN, infinity) would be written as null and
    // read back as another value: no text then.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        // NaN differs from both 0 and 1, so it passes the tests above and is caught here. One such
        // value gives up the whole text, but a setting that was not inserted is not checked:
        // resizeValue does not matter while resizeMode is none.
        if (it.value().isDouble() && !std::isfinite(it.value().toDouble()))
            return std::nullopt;
    }
    // QJsonObject keeps its keys sorted, so their order in the text does not follow the inserts
    // above.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString rawValue(BatchSettings::OutputFormat v)
{
    using F = BatchSettings::OutputFormat;
    // There is no default label, which lets compilers warn when a new enum value lacks its case; a
    // value outside the enum falls through to the empty string.
    switch (v) {
    case F::original: return QStringLiteral("original");
    case F::jpeg: return QStringLiteral("jpeg");
    case F::png: return QStringLiteral("png");
    case F::webp: return QStringLiteral("webp");
    case F::heic: return QStringLiteral("heic");
    case F::tiff: return QStringLiteral("tiff");
    case F::avif: return QStringLiteral("avif");
    case F::gif: return QStringLiteral("gif");
    }
    return {};
}

QString rawValue(BatchSettings::ResizeMode v)
{
    using M = BatchSettings::ResizeMode;
    switch (v) {
    case M::none: return QStringLiteral("none");
    case M::longEdge: return QStringLiteral("longEdge");
    case M::width: return QStringLiteral("width");
    case M::height: return QStringLiteral("height");
    case M::percent: return QStringLiteral("percent");
    }
    return {};
}

QString rawValue(BatchSettings::Destination v)
{
    // Anything but originalFolder reads as customFolder, so a third destination would need a
    // branch here and in title().
    return v == BatchSettings::Destination::originalFolder ? QStringLiteral("originalFolder")
                                                           : QStringLiteral("customFolder");
}

QString rawValue(BatchSettings::OriginalMode v)
{
    return v == BatchSettings::OriginalMode::keepBoth ? QStringLiteral("keepBoth") : QStringLiteral("replace");
}

QString title(BatchSettings::OutputFormat v)
{
    using F = BatchSettings::OutputFormat;
    switch (v) {
    // Only this entry is a phrase to translate; the format names are used as they stand.
    case F::original: return Localization::text("保持原格式");
    case F::jpeg: return QStringLiteral("JPG");
    case F::png: return QStringLiteral("PNG");
    case F::webp: return QStringLiteral("WebP");
    case F::heic: return QStringLiteral("HEIC");
    case F::tiff: return QStringLiteral("TIFF");
    case F::avif: return QStringLiteral("AVIF");
    case F::gif: return QStringLiteral("GIF");
    }
    return {};
}

QString title(BatchSettings::ResizeMode v)
{
    using M = BatchSettings::ResizeMode;
    switch (v) {
    case M::none: return Localization::text("不调整");
    case M::longEdge: return Localization::text("按长边（像素）");
    case M::width: return Localization::text("按宽度（像素）");
    case M::height: return Localization::text("按高度（像素）");
    case M::percent: return Localization::text("按百分比（%）");
    }
    return {};
}

QString title(BatchSettings::Destination v)
{
    return v == BatchSettings::Destination::originalFolder ? Localization::text("原图所在文件夹")
                                                           : Localization::text("指定文件夹");
}

QString title(BatchSettings::OriginalMode v)
{
    return v == BatchSettings::OriginalMode::keepBoth ? Localization::text("保留原图，另存为新文件")
                                                      : Localization::text("替换原图");
}

// The suffix is a text of its own: jpeg has "jpeg" as raw value, "JPG" as title and "jpg" here.
// original has none, since its suffix depends on the source file, which is not known here.
std::optional<QString> fileExtension(BatchSettings::OutputFormat v)
{
    using F = BatchSettings::OutputFormat;
    switch (v) {
    case F::original: return std::nullopt;
    case F::jpeg: return QStringLiteral("jpg");
    case F::png: return QStringLiteral("png");
    case F::webp: return QStringLiteral("webp");
    case F::heic: return QStringLiteral("heic");
    case F::tiff: return QStringLiteral("tiff");
    case F::avif: return QStringLiteral("avif");
    case F::gif: return QStringLiteral("gif");
    }
    return std::nullopt;
}
