#include "App/State/AppState.h"

#include "App/AppPrompts.h"
#include "App/DesktopServices.h"
#include "Editing/EditableFormats.h"
#include "Services/FolderScanner.h"
#include "Utilities/FileWork.h"
#include "Utilities/Localization.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QFileInfo>
#include <QSettings>
#include <QThreadPool>

void AppState::connectShellSignals()
{
    auto update = [this] {
        const bool blocks = m_isEditingImage || m_isBatchSheetPresented || m_isVideoCompressSheetPresented;
        if (blocks == m_blocksThemeSwitch)
            return;
        m_blocksThemeSwitch = blocks;
        Q_EMIT blocksThemeSwitchChanged();
    };
    connect(this, &AppState::isEditingImageChanged, this, update);
    connect(this, &AppState::isBatchSheetPresentedChanged, this, update);
    connect(this, &AppState::isVideoCompressSheetPresentedChanged, this, update);
    connect(this, &AppState::displayedImagesChanged, this, [this] { m_displayedVideoRows.reset(); });
}

bool AppState::blocksThemeSwitch() const
{
    return m_isEditingImage || m_isBatchSheetPresented || m_isVideoCompressSheetPresented;
}

void AppState::setVideoCompressSheetPresented(bool presented)
{
    m_isVideoCompressSheetPresented = presented;
    if (!presented)
        m_videoCompressSheetPaths.clear();
    Q_EMIT isVideoCompressSheetPresentedChanged();
}

void AppState::openVideoCompressSheet(const QStringList& paths)
{
    m_videoCompressSheetPaths = paths;
    setVideoCompressSheetPresented(true);
}

QStringList AppState::videoCompressSheetPaths() const
{
    if (!m_videoCompressSheetPaths.isEmpty())
        return m_videoCompressSheetPaths;
    QStringList out;
    for (const ImageRecord& r : videoCompressTargets())
        out << r.path;
    return out;
}

void AppState::clearRecentFolders()
{
    m_recentFolders.clear();
    Q_EMIT recentFoldersChanged();
    JsonSettingsFormat::remove(*m_deps.settings, QStringLiteral("recentFolders"));
}

void AppState::printImage(const ImageRecord& record)
{
    if (!m_deps.imagePrinter || !FolderScanner::isImageExtension(record.format))
        return;
    if (const std::optional<QString> error = m_deps.imagePrinter(record.path))
        m_deps.prompts->showWarning(Localization::format("无法打印“%@”", record.filename), *error);
}

bool AppState::isEditableImage(const ImageRecord& record)
{
    return isImage(record) && EditableFormats::supports(record.path);
}

void AppState::reopenLastFolder()
{
    if (m_isShutDown || !showsNothingYet())
        return;
    // Files opened from outside still being checked choose the folder.
    if (m_externalOpenWaiting && *m_externalOpenWaiting) {
        m_reopenAfterExternalOpen = true;
        return;
    }
    restoreLastFolder();
}

void AppState::shutdown()
{
    if (m_isShutDown)
        return;
    m_isShutDown = true;
    m_autoRefreshTimer.stop();
    m_statusTimer.stop();
    m_displayedIdTimer.stop();
    m_folderWatcher.stop();
    // A listing still running stops at its next check; its result is dropped.
    ++m_scanGeneration;
    cancelFolderListing();
    cancelDimensionPass();
    // Running transfers and batch steps stop between two items; the queue
    // is replaced so the job under way is waited for and nothing queued runs.
    m_quitting.cancel();
    m_fileWork = std::make_unique<FileWork>();
    abandonProbes(); // a check on a hung mount is never waited for
    m_pixelReaders->waitForDone();
    m_albumReaders->waitForDone();
    m_pictureReader->waitForDone(); // its decode stops at the next check
    m_databaseWriter->waitForDone();
}
