#include "App/AlertTexts+TransfersStub.h"

// Temporary stand-ins until the transfer alerts' texts land.
namespace AlertTexts {

Alert confirmBulkTransfer(int, bool, const QString&)
{
    return {};
}

Alert askConflict(const QString&, const QString&)
{
    return {};
}

Alert askNoTrashMoveMode(const QString&)
{
    return {};
}

Alert reportTransferFailures(const QList<FileOperations::Failure>&, bool)
{
    return {};
}

Alert reportKeptCopies(const QStringList&, const QList<FileOperations::Failure>&)
{
    return {};
}

} // namespace AlertTexts
