#pragma once

#include <QMetaType>
#include <QVariant>

// Type checks for values read back from settings and metadata, where a
// Boolean, a character or a numeric string must not pass for a number.
namespace VariantTypes {

inline bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

inline bool isFloatingPoint(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

inline bool isNumber(const QVariant& v)
{
    return isInteger(v) || isFloatingPoint(v);
}

} // namespace VariantTypes
