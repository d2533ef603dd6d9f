#pragma once

#include "Models/BatchSettings.h"
#include "Services/BatchPlanner.h"

#include <QSettings>
#include <QString>

#include <functional>
#include <optional>

class ExportLog;

// The batch sheet's memory across launches (output folder, destination,
// original mode, in the user defaults) and the export log of finished runs.
// Main thread.
namespace ExportManager {

inline constexpr const char* kOutputFolderKey = "lastBatchOutputFolder";
inline constexpr const char* kDestinationKey = "lastBatchDestination";
inline constexpr const char* kOriginalModeKey = "lastBatchOriginalMode";

// The remembered folder while it is still a folder; the stored value stays
// as it is either way (a volume may come back).
std::optional<QString> lastOutputFolder(const QSettings& defaults);

// Asks `choose` (the folder panel, started at `startFolder`, empty for its
// default place) and remembers a chosen folder.
using FolderChooser = std::function<std::optional<QString>(const QString& startFolder)>;
std::optional<QString> chooseOutputFolder(QSettings& defaults, const FolderChooser& choose);

// The panel's texts.
QString chooserPrompt();  // "选择"
QString chooserMessage(); // "选择批处理结果的保存文件夹"

void rememberDestination(QSettings& defaults, const BatchSettings& settings);

// Every result with an output, in order, in one write of `log`; failed ones
// are left out, a run without outputs writes nothing.
void logExports(const BatchSummary& summary, const BatchSettings& settings, ExportLog& log);

} // namespace ExportManager
