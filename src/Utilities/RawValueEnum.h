#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Enumerations stored by their string raw value. Each such enumeration
// provides `QString rawValue(E)` and specialises `EnumCases<E>` with the
// array `all` of its cases in declaration order.
template <typename E>
struct EnumCases;

template <typename E>
std::optional<E> fromRawValue(QStringView raw)
{
    for (E c : EnumCases<E>::all) {
        if (rawValue(c) == raw)
            return c;
    }
    return std::nullopt;
}
