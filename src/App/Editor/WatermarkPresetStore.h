#pragma once

#include "Models/WatermarkSettings.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The user's named watermark presets, kept in the settings under
// "watermarkPresets" as the JSON text of the list, in the order they were
// added. Every change is written at once. A stored list that cannot be read
// is first written aside in full, so a later change never loses it. Main
// thread only.
class WatermarkPresetStore : public QObject {
    Q_OBJECT
public:
    static inline const QString settingsKey = QStringLiteral("watermarkPresets");
    static inline const QString asideFileName = QStringLiteral("watermarkPresets.unreadable.json");
    // Beyond these a stored list is refused as unreadable, so the store never
    // writes one either.
    static constexpr qsizetype kMaxStoredBytes = 1024 * 1024;
    static constexpr int kMaxPresets = 1000;
    static constexpr int kMaxLayersPerPreset = 100;

    // The process-wide store over the application's settings, loaded on first
    // use.
    static WatermarkPresetStore& shared();

    // A store over `settings` (tests). Unreadable text is set aside in the
    // settings file's folder.
    explicit WatermarkPresetStore(QSettings& settings, QObject* parent = nullptr);
    ~WatermarkPresetStore() override;

    const QList<WatermarkPreset>& presets() const { return m_presets; }

    // Adds a preset under a name made unique among the presets and saves.
    // False, with nothing changed, for settings that cannot be stored (a
    // number that is not finite, more layers than a stored preset may hold)
    // or when the list is full or would grow past the stored size.
    bool add(const QString& name, const WatermarkSettings& settings);
    // Removes every preset with that id and saves; false when none had it or
    // the change could not be stored.
    bool remove(const QUuid& id);

    // What the user is told once about a stored list that could not be read
    // ("水印方案无法读取，原内容已另存为“…”。"); taking it clears it.
    std::optional<QString> loadNotice() const { return m_loadNotice; }
    std::optional<QString> takeLoadNotice();

    // The name `add` gives for `base`: trimmed, "未命名方案" when blank, then
    // " 2", " 3"… until no preset has it (case-sensitive).
    QString uniqueName(const QString& base) const;

Q_SIGNALS:
    void presetsChanged();

private:
    void load();
    bool setAsideIfNeeded();
    bool save(const QList<WatermarkPreset>& presets);

    QSettings& m_settings;
    QList<WatermarkPreset> m_presets;
    // The unreadable stored text while it has not been written aside.
    std::optional<QByteArray> m_unreadable;
    std::optional<QString> m_loadNotice;
};
