#pragma once

#include "Utilities/RawValueEnum.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// A watermark: an ordered list of text and logo layers, each placed on an
// image by an anchor and two margins in percent of the image, sized in
// percent of the image, with an opacity and a clockwise rotation. Every
// measure is relative to the picture, so one list fits any size.

enum class WatermarkLayerKind { image, text };

QString rawValue(WatermarkLayerKind kind);
template <>
struct EnumCases<WatermarkLayerKind> {
    static constexpr std::array all{WatermarkLayerKind::image, WatermarkLayerKind::text};
};

enum class WatermarkAnchor {
    topLeft,
    topCenter,
    topRight,
    centerLeft,
    center,
    centerRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
};

QString rawValue(WatermarkAnchor anchor);
template <>
struct EnumCases<WatermarkAnchor> {
    static constexpr std::array all{WatermarkAnchor::topLeft,     WatermarkAnchor::topCenter,
                                    WatermarkAnchor::topRight,    WatermarkAnchor::centerLeft,
                                    WatermarkAnchor::center,      WatermarkAnchor::centerRight,
                                    WatermarkAnchor::bottomLeft,  WatermarkAnchor::bottomCenter,
                                    WatermarkAnchor::bottomRight};
};

namespace WatermarkAnchors {
// The label the user sees ("左上", "居中", …).
QString title(WatermarkAnchor anchor);
} // namespace WatermarkAnchors

struct WatermarkLayer {
    static inline const QString defaultFontName = QStringLiteral("PingFangSC-Semibold");
    static inline const QString defaultColorHex = QStringLiteral("#FFFFFF");

    QUuid id = QUuid::createUuid();
    WatermarkLayerKind kind = WatermarkLayerKind::image;
    QString imagePath;
    QString text;
    QString fontName = defaultFontName;
    QString colorHex = defaultColorHex;
    WatermarkAnchor anchor = WatermarkAnchor::bottomRight;
    double offsetXPercent = 5;  // of the image width
    double offsetYPercent = 5;  // of the image height
    double sizePercent = 20;    // text: of the image height; logo: of the image width
    double opacity = 100;       // percent
    double rotation = 0;        // degrees, clockwise as the picture is viewed

    // Its label in lists: the text (untrimmed) or "文字水印" when empty; a
    // logo's file name.
    QString displayName() const;
    // Whether every number is finite (a layer that is not cannot be stored).
    bool isFinite() const;

    // Numbers compare as floating point: a layer holding a NaN is not equal
    // to itself.
    bool operator==(const WatermarkLayer&) const = default;
};

struct WatermarkSettings {
    bool enabled = false;
    QList<WatermarkLayer> layers; // in drawing order: later layers on top

    bool operator==(const WatermarkSettings&) const = default;
};

struct WatermarkPreset {
    QUuid id = QUuid::createUuid();
    QString name;
    WatermarkSettings settings;

    bool operator==(const WatermarkPreset&) const = default;
};

// The stored JSON form. Reading is strict: a key of the wrong JSON type, an
// unknown kind or anchor, an id that is not a hyphenated UUID or a number
// that is not finite fails the whole enclosing value; missing or null layer
// keys take the defaults, unknown keys are ignored. Writing gives ids in
// upper case and fails only for a number that is not finite.
namespace WatermarkJson {

std::optional<QJsonObject> toJson(const WatermarkLayer& layer);
std::optional<QJsonObject> toJson(const WatermarkSettings& settings);
std::optional<QJsonObject> toJson(const WatermarkPreset& preset);

std::optional<WatermarkLayer> layerFrom(const QJsonValue& value);
std::optional<WatermarkSettings> settingsFrom(const QJsonValue& value);
std::optional<WatermarkPreset> presetFrom(const QJsonValue& value);

// A list of presets as compact UTF-8 JSON text, and back.
std::optional<QByteArray> encodePresets(const QList<WatermarkPreset>& presets);
std::optional<QList<WatermarkPreset>> decodePresets(const QByteArray& json);

// "8C1F…" form: 36 characters, hyphenated, upper case.
QString uuidText(const QUuid& id);
// A 36-character hyphenated UUID (either case); nothing for anything else.
std::optional<QUuid> uuidFrom(const QString& text);

} // namespace WatermarkJson
