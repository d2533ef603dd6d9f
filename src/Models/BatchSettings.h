#pragma once

#include "Editing/ImageAdjustments.h"
#include "Models/WatermarkSettings.h"
#include "Utilities/RawValueEnum.h"

#include <QString>

#include <array>
#include <optional>

// One batch job: output format and quality, resize and rename rules, where
// the outputs go, what happens to the originals, the watermark and the
// adjustments. A plain value; a run works on its own copy.
struct BatchSettings {
    enum class OutputFormat { original, jpeg, png, webp, heic, tiff, avif, gif };
    enum class ResizeMode { none, longEdge, width, height, percent };
    enum class Destination { originalFolder, customFolder };
    enum class OriginalMode { keepBoth, replace };

    OutputFormat format = OutputFormat::original;
    double quality = 0.85;
    bool recompressOriginal = false;
    ResizeMode resizeMode = ResizeMode::none;
    int resizeValue = 1920;
    bool renameEnabled = false;
    QString renamePrefix;
    qint64 renameStartNumber = 1;
    int renameDigits = 3;
    Destination destination = Destination::originalFolder;
    OriginalMode originalMode = OriginalMode::keepBoth;
    std::optional<QString> outputFolder; // absolute path of the chosen folder
    WatermarkSettings watermark;
    bool adjustmentsEnabled = false;
    ImageAdjustments adjustments;

    bool isReplacing() const;
    bool isAdjusting() const;
    bool wantsWatermark() const;

    // The operation column of the run's export records ("convert,compress").
    QString operationSummary() const;
    // The parameters column: a compact JSON object; nothing when it cannot be
    // written.
    std::optional<QString> parametersJSON() const;

    static bool isLossy(OutputFormat format);
};

QString rawValue(BatchSettings::OutputFormat value);
QString rawValue(BatchSettings::ResizeMode value);
QString rawValue(BatchSettings::Destination value);
QString rawValue(BatchSettings::OriginalMode value);

QString title(BatchSettings::OutputFormat value);
QString title(BatchSettings::ResizeMode value);
QString title(BatchSettings::Destination value);
QString title(BatchSettings::OriginalMode value);

// Lower-case extension of the format's outputs; nothing for `original`.
std::optional<QString> fileExtension(BatchSettings::OutputFormat value);

template <>
struct EnumCases<BatchSettings::OutputFormat> {
    static constexpr std::array all{BatchSettings::OutputFormat::original, BatchSettings::OutputFormat::jpeg,
                                    BatchSettings::OutputFormat::png,      BatchSettings::OutputFormat::webp,
                                    BatchSettings::OutputFormat::heic,     BatchSettings::OutputFormat::tiff,
                                    BatchSettings::OutputFormat::avif,     BatchSettings::OutputFormat::gif};
};
template <>
struct EnumCases<BatchSettings::ResizeMode> {
    static constexpr std::array all{BatchSettings::ResizeMode::none, BatchSettings::ResizeMode::longEdge,
                                    BatchSettings::ResizeMode::width, BatchSettings::ResizeMode::height,
                                    BatchSettings::ResizeMode::percent};
};
template <>
struct EnumCases<BatchSettings::Destination> {
    static constexpr std::array all{BatchSettings::Destination::originalFolder,
                                    BatchSettings::Destination::customFolder};
};
template <>
struct EnumCases<BatchSettings::OriginalMode> {
    static constexpr std::array all{BatchSettings::OriginalMode::keepBoth, BatchSettings::OriginalMode::replace};
};
