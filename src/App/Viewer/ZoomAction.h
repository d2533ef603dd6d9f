#pragma once

// A one-shot zoom request from the keys or a toolbar to the canvas.
enum class ZoomAction { fit, actualSize, zoomIn, zoomOut };
