#pragma once

#include <QtGlobal>

// Where a sidebar row puts its disclosure box and the gaps around it: the
// view's geometry, its mouse handling and its painting agree on these.
// Private to SidebarView's files.
namespace SidebarRowMetrics {

inline constexpr qreal kGap = 4;
inline constexpr qreal kDisclosureWidth = 14;
inline constexpr qreal kDisclosureHeight = 18;

} // namespace SidebarRowMetrics
