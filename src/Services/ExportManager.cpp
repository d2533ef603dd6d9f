/*
 * Keeps the batch sheet's choices in the settings and passes finished runs to the export log.
 * chooseOutputFolder starts the chooser at the folder lastOutputFolder finds and stores the answer
 * for next time. The functions hold no state of their own.
 */
#include "Services/ExportManager.h"

#include "Editing/ExportLog.h"
#include "Platform/PosixFile.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"

namespace ExportManager {

std::optional<QString> lastOutputFolder(const QSettings& defaults)
{
    // A missing value, one of another type, an empty path and a path that is no directory now all
    // count as nothing remembered.
    const QVariant stored = defaults.value(QLatin1String(kOutputFolderKey));
    if (!stored.isValid() || stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString path = stored.toString();
    if (path.isEmpty() || !PosixFile::isDirectory(path))
        return std::nullopt;
    return path;
}

std::optional<QString> chooseOutputFolder(QSettings& defaults, const FolderChooser& choose)
{
    if (!choose)
        return std::nullopt;
    const std::optional<QString> chosen = choose(lastOutputFolder(defaults).value_or(QString()));
    // A cancelled chooser or an empty answer leaves the stored folder as it was.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    JsonSettingsFormat::setValue(defaults, QLatin1String(kOutputFolderKey), *chosen);
    return chosen;
}

QString chooserPrompt()
{
    return Localization::text("选择");
}

QString chooserMessage()
{
    return Localization::text("选择批处理结果的保存文件夹");
}

void rememberDestination(QSettings& defaults, const BatchSettings& settings)
{
    JsonSettingsFormat::setValue(defaults, QLatin1String(kDestinationKey), rawValue(settings.destination));
    JsonSettingsFormat::setValue(defaults, QLatin1String(kOriginalModeKey), rawValue(settings.originalMode));
}

void logExports(const BatchSummary& summary, const BatchSettings& settings, ExportLog& log)
{
    // outputPath decides what is logged; results without one are skipped.
    QList<std::pair<QString, QString>> entries;
    for (const BatchItemResult& r : summary.results) {
        if (r.outputPath)
            entries.append({r.sourcePath, *r.outputPath});
    }
    if (entries.isEmpty())
        return;
    // One save mode, summary and parameter set covers the whole batch.
    log.recordBatch(entries, settings.operationSummary(),
                    settings.isReplacing() ? EditSaveMode::overwrite : EditSaveMode::copy, settings.parametersJSON());
}

} // namespace ExportManager
