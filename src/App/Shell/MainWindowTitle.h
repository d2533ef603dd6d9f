#pragma once

#include <QString>

class AppState;

// The main window's title: "Lumvex — " and the album's or folder's display
// name (one line, elided in the middle), or "Lumvex" with neither.
QString mainWindowTitle(const AppState& state);
