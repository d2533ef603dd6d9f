#include "Views/Viewer/DriverLoadWatch.h"

DriverLoadWatch& DriverLoadWatch::shared()
{
    static auto* watch = new DriverLoadWatch;
    return *watch;
}

void DriverLoadWatch::givenUp()
{
    ++m_held;
}

void DriverLoadWatch::returned()
{
    if (m_held > 0 && --m_held == 0)
        Q_EMIT freed();
}
