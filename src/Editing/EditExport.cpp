#include "Editing/EditExport.h"

#include "Editing/EditPathLock.h"
#include "Editing/EditedFileWriter.h"
#include "Editing/ImageEncoder.h"
#include "Editing/OriginalSaver.h"

#include <QFileInfo>

#include <optional>

namespace EditExport {

EditSaveResult run(const QString& source, EditSaveMode mode, const QString& copySuffix, const QString& operation,
                   const Render& render, const CancellationToken& token, ExportLog& log,
                   const FullSizeDecoder::Region& region)
{
    std::optional<EditPathLock> lock;
    if (mode == EditSaveMode::overwrite)
        lock.emplace(source);
    auto decoded = FullSizeDecoder::decode(source, token, region);
    if (const auto* error = std::get_if<QString>(&decoded))
        return EditSaveResult::failure(*error);
    const DecodedPicture& picture = std::get<DecodedPicture>(decoded);
    auto rendered = render(picture);
    if (const auto* error = std::get_if<QString>(&rendered))
        return EditSaveResult::failure(*error);
    const Rendered& edit = std::get<Rendered>(rendered);

    const QFileInfo info(source);
    const ImageEncoder::Type type = ImageEncoder::typeForExtension(info.suffix().toLower());
    const EditedFileWriter::Encode encode = [&](int fd, const QString& path) {
        return ImageEncoder::encode(edit.picture, picture.metadata, type, fd, path, token);
    };
    const EditSaveResult result = mode == EditSaveMode::overwrite
        ? OriginalSaver::replaceReturningTrashedOriginal(source, info.fileName(), encode)
        : EditedFileWriter::saveCopy(source, copySuffix, picture.mode, encode);
    if (result.outputPath)
        log.record(source, *result.outputPath, operation, mode, edit.logParameters);
    return result;
}

} // namespace EditExport
