#pragma once

#include <QList>
#include <QString>

#include <optional>

// The address bar's crumbs and how many of them fit. Pure arithmetic over the
// folder's path: no file-system call, so a slow or dead mount never stalls a
// paint.
namespace Breadcrumbs {

struct Crumb {
    QString name; // shown as it is: one line, never shortened
    QString path; // the folder a click opens
    bool operator==(const Crumb&) const = default;
};

// One crumb per component of the cleaned path, from the root down. The root
// crumb carries `rootLabel` (the root volume's label, read once elsewhere),
// "/" when there is none. No folder: no crumbs.
QList<Crumb> crumbs(const std::optional<QString>& folder, const std::optional<QString>& rootLabel);

// The index of the first crumb shown when `available` is the width of the
// crumb area: the smallest k whose row fits, where row 0 holds every crumb
// with a chevron between neighbours, and row k > 0 holds the "…" marker and
// crumbs k… each preceded by a chevron. When no row fits, the last one (the
// marker and the last crumb). `crumbWidths` are the crumbs' natural widths,
// `chevron` and `marker` those of a chevron and of the marker, padding
// included. Linear in the number of crumbs.
int visibleFrom(const QList<double>& crumbWidths, double chevron, double marker, double available);

} // namespace Breadcrumbs
