/*
 * Holds one process-wide token, created on first use and returned by reference.
 */
#include "Utilities/Cancellation.h"

const CancellationToken& CancellationToken::never()
{
    static const CancellationToken token;
    return token;
}
