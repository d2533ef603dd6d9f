#pragma once

// Temporary: the transfer alerts' texts land with the transfers work; these
// declarations and their stub definitions go away then.
#include "App/AlertTexts.h"

namespace AlertTexts {

Alert confirmBulkTransfer(int count, bool move, const QString& folder);
Alert askConflict(const QString& source, const QString& existing);
Alert askNoTrashMoveMode(const QString& source);
Alert reportTransferFailures(const QList<FileOperations::Failure>& failures, bool move);
Alert reportKeptCopies(const QStringList& conflicts, const QList<FileOperations::Failure>& others);

} // namespace AlertTexts
