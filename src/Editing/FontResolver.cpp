#include "Editing/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <utility>

namespace FontResolver {

namespace {

QFont fallback()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont::Weight qtWeight(int fcWeight)
{
    static const std::pair<int, QFont::Weight> steps[] = {
        {FC_WEIGHT_BLACK, QFont::Black},   {FC_WEIGHT_EXTRABOLD, QFont::ExtraBold}, {FC_WEIGHT_BOLD, QFont::Bold},
        {FC_WEIGHT_DEMIBOLD, QFont::DemiBold}, {FC_WEIGHT_MEDIUM, QFont::Medium},   {FC_WEIGHT_REGULAR, QFont::Normal},
        {FC_WEIGHT_LIGHT, QFont::Light}};
    for (const auto& [at, weight] : steps)
        if (fcWeight >= at)
            return weight;
    return QFont::Thin;
}

} // namespace

QFont resolve(const QString& postScriptName)
{
    if (postScriptName.isEmpty())
        return fallback();
    static std::mutex lock; // fontconfig's configuration is shared
    std::lock_guard guard(lock);
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = postScriptName.toUtf8();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    QFont font = fallback();
    if (fonts && fonts->nfont > 0) {
        FcChar8* family = nullptr;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch) {
            font = QFont(QString::fromUtf8(reinterpret_cast<const char*>(family)));
            FcPatternGetInteger(fonts->fonts[0], FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(fonts->fonts[0], FC_SLANT, 0, &slant);
            font.setWeight(qtWeight(weight));
            font.setItalic(slant != FC_SLANT_ROMAN);
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return font;
}

} // namespace FontResolver
