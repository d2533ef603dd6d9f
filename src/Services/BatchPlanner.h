#pragma once

#include "Editing/ImageEncoder.h"
#include "Models/BatchSettings.h"
#include "Models/ImageRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One planned output of a batch run.
struct BatchPlan {
    ImageRecord record;
    QString folder;     // where the output goes: the chosen folder or the source's own
    QString outputName; // file name, extension included
    bool isReplace = false;
};

// The outcome of one image of a batch run.
struct BatchItemResult {
    QString sourcePath;
    QString filename; // the source's name
    std::optional<QString> outputPath; // absent on failure; the source itself when left in place
    std::optional<QString> errorMessage;
    bool watermarkSkipped = false;
    bool resizeClamped = false;
    bool adjustmentSkipped = false;
    std::optional<QString> trashedOriginalPath;
    // A size was asked, but the source was kept whole (a format that is
    // copied, not re-encoded).
    bool resizeSkipped = false;
    // A source of 16 bits per channel written with this many, where the
    // output format holds no more.
    std::optional<int> reducedToBits;
};

// What a run did: results in finishing order.
struct BatchSummary {
    QList<BatchItemResult> results;
    bool cancelled = false;
    // Names of the images a stop left untouched (nothing written), in the
    // order they were given.
    QStringList notStarted;

    qsizetype succeededCount() const;
    QList<BatchItemResult> failures() const;
    qsizetype watermarkSkippedCount() const;
    qsizetype resizeClampedCount() const;
    qsizetype adjustmentSkippedCount() const;
    // The images kept at their size although a size was asked, in order.
    QList<BatchItemResult> resizeSkipped() const;
    // The 16-bit images written with fewer bits, in order.
    QList<BatchItemResult> depthReduced() const;
};

// The rules of a batch run that need no file system: worker count, output
// names, target sizes, the road each image takes, the rename preview, the
// sheet's value rules and texts.
namespace BatchPlanner {

// Images processed at once on `cores` active cores: min(max(cores / 2, 2), 4).
int workerCount(int cores);

// `number` in decimal with at least `digits` digits (clamped to 1…6), zeros
// on the left; a negative number is "-" followed by its padded digits.
QString paddedNumber(qint64 number, int digits);

// The rename number of the image at `index`: start + index without wrapping
// (it stops at the largest 64-bit number).
qint64 renameNumber(qint64 start, qint64 index);

// The name the first output would get under the rename rule.
QString renamePreview(const BatchSettings& settings);

// Output names planned in one folder, compared without case.
using UsedNames = QSet<QString>;

// The output name of the image at `index`, added (lower-cased) to `used`.
// `exists` answers whether a name is taken in the output folder; it is asked
// only when the run keeps the originals. Names over 255 bytes have their
// stem shortened.
QString plannedOutputName(const ImageRecord& record, qint64 index, const BatchSettings& settings, UsedNames& used,
                          const std::function<bool(const QString& name)>& exists);

// Output names of a whole run, per output folder. Folders are told apart by
// their resolved path, so one folder reached through two paths (a link, a
// custom folder that is also a source folder) shares one set.
class NamePlanner {
public:
    // `resolve` gives a folder's resolved path (the path itself when it has none).
    explicit NamePlanner(std::function<QString(const QString& folder)> resolve);

    BatchPlan plan(const ImageRecord& record, qint64 index, const BatchSettings& settings,
                   const std::function<bool(const QString& folder, const QString& name)>& exists);

    // Every name planned, by resolved folder, lower-cased.
    const QHash<QString, UsedNames>& usedNames() const { return m_used; }
    QString resolved(const QString& folder);

private:
    std::function<QString(const QString&)> m_resolve;
    QHash<QString, QString> m_resolvedCache;
    QHash<QString, UsedNames> m_used;
};

// Source sizes for the target computation, each absent when unreadable.
struct SourceSizes {
    std::optional<QSize> recorded; // the record's width and height
    std::optional<QSize> stored;   // the file's pixel size, orientation not applied
    std::optional<QSize> oriented; // the same, turned by the orientation
};

struct Target {
    int pixelSize = 0; // the output's long edge
    bool clamped = false; // enlargement limited to 3×
    bool operator==(const Target&) const = default;
};

std::optional<Target> targetLongEdge(const BatchSettings& settings, const SourceSizes& sizes);

// Which sizes `targetLongEdge` reads for these settings, so a caller reads
// only those: oriented size for width and height; stored size otherwise
// (and as the fall-back).
bool needsOrientedSize(const BatchSettings& settings);

enum class Road {
    reencode,     // decoded, changed and encoded
    copy,         // the bytes copied unchanged
    leaveInPlace, // replacing a source by itself: nothing to do
};

struct RoadChoice {
    Road road = Road::copy;
    bool watermarkSkipped = false;
    bool adjustmentSkipped = false;
    // A size was asked for a source kept whole: the processor resizes its
    // pages where the format allows, else the result says it was not resized.
    bool resizeSkipped = false;
};

// The extensions whose files are re-encoded under the original format.
bool isReencodable(const QString& lowerExtension);

// The road of one image. `multiPage` (an animation, a sequence) keeps a
// source of the original format whole, like a GIF.
RoadChoice road(const BatchPlan& plan, const BatchSettings& settings, bool hasTarget, bool multiPage = false);

// The encoder's type for an output format; for `original`, by the source's
// lower-cased extension.
ImageEncoder::Type encoderType(BatchSettings::OutputFormat format, const QString& lowerExtension);

// Quality 0…1 for lossy types, nothing for the others.
std::optional<double> qualityFor(ImageEncoder::Type type, double quality);

// ---- the sheet's rules ----

// The offered formats: all of them, WebP and AVIF only when writable.
QList<BatchSettings::OutputFormat> availableFormats(bool webp, bool avif);

// The quality as the whole percentage it is written at ("85%").
QString qualityText(double quality);

// The quality slider shows for lossy formats, and for the original format
// while recompressing.
bool showsQualitySlider(BatchSettings::OutputFormat format, bool recompressOriginal);

// A value of 0…100 as a whole percentage, the fraction dropped ("20%").
QString percentText(double value);

// An adjustment slider's value text: the offset from its default with a sign
// ("+0.25", "-13°"), or "0" plus the unit within 0.0005 of the default; and
// the number that text shows, which a screen reader reads as the value.
struct ValueText {
    QString text;
    bool atDefault = false;
    double number = 0;
};
ValueText adjustmentValueText(double value, double defaultValue, const QString& unit);

// The one image's dimension for a pixel mode, when the run has exactly one
// image with a known size of at least 1.
std::optional<int> singleImageDimension(const QList<ImageRecord>& images, BatchSettings::ResizeMode mode);

// `resizeValue` after switching to `mode`.
int resizeValueAfterModeChange(BatchSettings::ResizeMode mode, int value, std::optional<int> singleImageDimension);

// A percentage as stored: 5…300.
int clampedPercent(int value);

// The reason every failure shares, when there are at least two failures and
// one reason; "未知错误" stands for a missing reason.
std::optional<QString> sharedFailureReason(const QList<BatchItemResult>& failures);
QString failureReason(const BatchItemResult& result);

} // namespace BatchPlanner
