#pragma once

#include "App/Theme/AppearanceMode.h"
#include "App/Theme/ThemeKind.h"
#include "Editing/RotationCanvasMode.h"
#include "Services/NoTrashMoveMode.h"
#include "Utilities/RawValueEnum.h"

#include <QLocale>
#include <QObject>
#include <QSettings>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The user's standing preferences. Keys are read once, at construction;
// every assignment is written at once (no save step) and announced through
// the property's change signal, also when the value did not change.
class SettingsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int slideshowInterval READ slideshowInterval WRITE setSlideshowInterval NOTIFY slideshowIntervalChanged)
    Q_PROPERTY(bool confirmBeforeReplace READ confirmBeforeReplace WRITE setConfirmBeforeReplace NOTIFY confirmBeforeReplaceChanged)
    Q_PROPERTY(EditSaveBehavior editSaveBehavior READ editSaveBehavior WRITE setEditSaveBehavior NOTIFY editSaveBehaviorChanged)
    Q_PROPERTY(std::optional<RotationCanvasMode> rememberedRotationCanvasMode READ rememberedRotationCanvasMode WRITE setRememberedRotationCanvasMode NOTIFY rememberedRotationCanvasModeChanged)
    Q_PROPERTY(FolderColorStyle folderColorStyle READ folderColorStyle WRITE setFolderColorStyle NOTIFY folderColorStyleChanged)
    Q_PROPERTY(int bulkConfirmThreshold READ bulkConfirmThreshold WRITE setBulkConfirmThreshold NOTIFY bulkConfirmThresholdChanged)
    Q_PROPERTY(bool ctrlActsAsCommand READ ctrlActsAsCommand WRITE setCtrlActsAsCommand NOTIFY ctrlActsAsCommandChanged)
    Q_PROPERTY(std::optional<NoTrashMoveMode> noTrashMoveMode READ noTrashMoveMode WRITE setNoTrashMoveMode NOTIFY noTrashMoveModeChanged)
    Q_PROPERTY(AppearanceMode appearanceMode READ appearanceMode WRITE setAppearanceMode NOTIFY appearanceModeChanged)
    Q_PROPERTY(ThemeKind themeKind READ themeKind WRITE setThemeKind NOTIFY themeKindChanged)
    Q_PROPERTY(bool clayFolderPreviewOnNetwork READ clayFolderPreviewOnNetwork WRITE setClayFolderPreviewOnNetwork NOTIFY clayFolderPreviewOnNetworkChanged)
    Q_PROPERTY(AppLanguage appLanguage READ appLanguage WRITE setAppLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(AppLanguage launchLanguage READ launchLanguage CONSTANT)

public:
    enum class EditSaveBehavior { ask, copy, overwrite };
    enum class FolderColorStyle { windowsYellow, systemBlue };
    enum class AppLanguage { system, zhHans, zhHant, en };
    Q_ENUM(EditSaveBehavior)
    Q_ENUM(FolderColorStyle)
    Q_ENUM(AppLanguage)

    static inline const QString themeDidChangeNotification = QStringLiteral("LumvexThemeDidChange");
    static inline const QString clayFolderPreviewSettingDidChangeNotification = QStringLiteral("LumvexClayFolderPreviewSettingDidChange");

    // The process-wide store on the user's settings file, created on first use.
    static SettingsManager& shared();

    // A store on the settings file at `filePath` (tests and tools; the
    // application uses shared()).
    explicit SettingsManager(const QString& filePath, QObject* parent = nullptr);
    ~SettingsManager() override;

    // The language stored for this application in `defaults`; only its own
    // "AppleLanguages" entry counts.
    static AppLanguage storedLanguage(const QSettings& defaults);
    // The language the settings file holds on disk now (not what a settings
    // object of this process has yet to save); nothing with an errno value
    // in `error` when the file cannot be read.
    static std::optional<AppLanguage> languageInFile(const QString& filePath, int* error = nullptr);
    // The locale the interface speaks for `language`; for `system`, the first
    // of the system's preferred languages that we have (Traditional for
    // zh-Hant, zh-TW, zh-HK and zh-MO, Simplified for other Chinese, English
    // for any English), else English.
    static QLocale interfaceLocale(AppLanguage language, const QLocale& system);
    // The same over the system's languages as tags ("zh_TW.UTF-8", "de-DE",
    // "C"), most preferred first.
    static QLocale interfaceLocale(AppLanguage language, const QStringList& systemLanguages);
    // The locale Qt's dialogs, file types and the panels' dates speak: the
    // system's when it is in the interface's language (its own formats),
    // else the interface's, so a Chinese window on a C or English system
    // shows no English month or file type.
    static QLocale formatLocale(const QLocale& interface, const QLocale& system);

    static QString title(EditSaveBehavior behavior);
    static QString title(FolderColorStyle style);

    // Sets the application's appearance after every assignment of
    // appearanceMode; installed by the UI, absent in tools and tests.
    void setAppearanceHandler(std::function<void(AppearanceMode)> handler);

    QString filePath() const;

    int slideshowInterval() const { return m_slideshowInterval; }
    bool confirmBeforeReplace() const { return m_confirmBeforeReplace; }
    EditSaveBehavior editSaveBehavior() const { return m_editSaveBehavior; }
    std::optional<RotationCanvasMode> rememberedRotationCanvasMode() const { return m_rememberedRotationCanvasMode; }
    FolderColorStyle folderColorStyle() const { return m_folderColorStyle; }
    int bulkConfirmThreshold() const { return m_bulkConfirmThreshold; }
    bool ctrlActsAsCommand() const { return m_ctrlActsAsCommand; }
    std::optional<NoTrashMoveMode> noTrashMoveMode() const { return m_noTrashMoveMode; }
    AppearanceMode appearanceMode() const { return m_appearanceMode; }
    ThemeKind themeKind() const { return m_themeKind; }
    bool clayFolderPreviewOnNetwork() const { return m_clayFolderPreviewOnNetwork; }
    AppLanguage appLanguage() const { return m_appLanguage; }
    AppLanguage launchLanguage() const { return m_launchLanguage; }

    void setSlideshowInterval(int seconds);
    void setConfirmBeforeReplace(bool confirm);
    void setEditSaveBehavior(EditSaveBehavior behavior);
    void setRememberedRotationCanvasMode(std::optional<RotationCanvasMode> mode);
    void setFolderColorStyle(FolderColorStyle style);
    void setBulkConfirmThreshold(int count);
    void setCtrlActsAsCommand(bool enabled);
    void setNoTrashMoveMode(std::optional<NoTrashMoveMode> mode);
    void setAppearanceMode(AppearanceMode mode);
    void setThemeKind(ThemeKind kind);
    void setClayFolderPreviewOnNetwork(bool enabled);
    void setAppLanguage(AppLanguage language);

Q_SIGNALS:
    void slideshowIntervalChanged(int seconds);
    void confirmBeforeReplaceChanged(bool confirm);
    void editSaveBehaviorChanged(SettingsManager::EditSaveBehavior behavior);
    void rememberedRotationCanvasModeChanged(std::optional<RotationCanvasMode> mode);
    void folderColorStyleChanged(SettingsManager::FolderColorStyle style);
    void bulkConfirmThresholdChanged(int count);
    void ctrlActsAsCommandChanged(bool enabled);
    void noTrashMoveModeChanged(std::optional<NoTrashMoveMode> mode);
    void appearanceModeChanged(AppearanceMode mode);
    void themeKindChanged(ThemeKind kind);
    void clayFolderPreviewOnNetworkChanged(bool enabled);
    void appLanguageChanged(SettingsManager::AppLanguage language);

private:
    void write(const QString& key, const QVariant& value);
    void remove(const QString& key);
    static AppLanguage storedLanguage(const QVariant& entry);

    std::unique_ptr<QSettings> m_defaults;
    std::function<void(AppearanceMode)> m_appearanceHandler;

    int m_slideshowInterval = 3;
    bool m_confirmBeforeReplace = true;
    EditSaveBehavior m_editSaveBehavior = EditSaveBehavior::ask;
    std::optional<RotationCanvasMode> m_rememberedRotationCanvasMode;
    FolderColorStyle m_folderColorStyle = FolderColorStyle::windowsYellow;
    int m_bulkConfirmThreshold = 50;
    bool m_ctrlActsAsCommand = false;
    std::optional<NoTrashMoveMode> m_noTrashMoveMode;
    AppearanceMode m_appearanceMode = AppearanceMode::system;
    ThemeKind m_themeKind = ThemeKind::aurora;
    bool m_clayFolderPreviewOnNetwork = false;
    AppLanguage m_appLanguage = AppLanguage::system;
    AppLanguage m_launchLanguage = AppLanguage::system;
};

QString rawValue(SettingsManager::EditSaveBehavior behavior);
QString rawValue(SettingsManager::FolderColorStyle style);
QString rawValue(SettingsManager::AppLanguage language);

template <>
struct EnumCases<SettingsManager::EditSaveBehavior> {
    using E = SettingsManager::EditSaveBehavior;
    static constexpr std::array all { E::ask, E::copy, E::overwrite };
};

template <>
struct EnumCases<SettingsManager::FolderColorStyle> {
    using E = SettingsManager::FolderColorStyle;
    static constexpr std::array all { E::windowsYellow, E::systemBlue };
};

template <>
struct EnumCases<SettingsManager::AppLanguage> {
    using E = SettingsManager::AppLanguage;
    static constexpr std::array all { E::system, E::zhHans, E::zhHant, E::en };
};
