/*
 * Queues saves on a private pool of two threads that share one cancellation token, and counts each
 * from request to completion, so queued saves keep isBusy true as well.
 */
#include "Editing/EditSaveRunner.h"

#include "Platform/QuitSignals.h"
#include "Utilities/Async.h"

EditSaveRunner::EditSaveRunner(QObject* parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(2);
}

EditSaveRunner::~EditSaveRunner()
{
    shutdown();
}

void EditSaveRunner::run(Save save, Done done)
{
    const CancellationToken token = m_token;
    ++m_busy;
    Async::run(
        this, &m_pool,
        [save = std::move(save), token] {
            EditSaveResult result = save(token);
            QuitSignals::noteProgress();
            return result;
        },
        [this, done = std::move(done)](const EditSaveResult& result) {
            --m_busy;
            if (done)
                done(result);
        });
}

void EditSaveRunner::shutdown()
{
    // Cancelled first, so the wait is only for saves already told to stop.
    m_token.cancel();
    m_pool.waitForDone();
}
