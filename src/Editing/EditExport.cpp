#include "Editing/EditExport.h"

#include "Editing/EditedFileWriter.h"
#include "Editing/ImageEncoder.h"
#include "Editing/OriginalSaver.h"

#include <QFileInfo>

namespace EditExport {

EditSaveResult save(const QString& source, const DecodedPicture& decoded, const vips::VImage& picture,
                    EditSaveMode mode, const QString& copySuffix, const CancellationToken& token)
{
    const QFileInfo info(source);
    const ImageEncoder::Type type = ImageEncoder::typeForExtension(info.suffix().toLower());
    const EditedFileWriter::Encode encode = [&](int fd, const QString& path) {
        return ImageEncoder::encode(picture, decoded.metadata, type, fd, path, token);
    };
    if (mode == EditSaveMode::overwrite)
        return OriginalSaver::replaceReturningTrashedOriginal(source, info.fileName(), encode);
    return EditedFileWriter::saveCopy(source, copySuffix, decoded.mode, encode);
}

} // namespace EditExport
