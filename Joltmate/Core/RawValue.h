#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// Each enumeration of the vocabulary specialises this with its cases in declaration order;
// the raw value of a case is its name.
template <typename E> struct EnumCases;

template <typename E> constexpr const auto &allCases()
{
    return EnumCases<E>::table;
}

template <typename E> QString rawValue(E value)
{
    for (const auto &[c, raw] : EnumCases<E>::table) {
        if (c == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// Exact, case-sensitive match or nothing.
template <typename E> std::optional<E> fromRawValue(QStringView raw)
{
    for (const auto &[c, name] : EnumCases<E>::table) {
        if (raw == QLatin1String(name))
            return c;
    }
    return std::nullopt;
}
