#pragma once

#include <QString>

#include <optional>

// The adjust panel's angle: how it is shown and how a typed one is read.
namespace AngleText {

// Folded once into −180 … 180 (above 180 less 360, below −180 plus 360).
double signedAngle(double total);
// "+0", "+45", "-90", "+12.5": folded, whole numbers without decimals,
// others in their shortest exact form, a "+" before values ≥ 0.
QString formatted(double angle);
// A typed angle: trimmed, "−" read as "-", "," as "."; the whole text must
// be a number (a leading "+" and exponents allowed), finite, within
// −180 … 180. −0 reads as 0.
std::optional<double> draft(const QString& text);

} // namespace AngleText
