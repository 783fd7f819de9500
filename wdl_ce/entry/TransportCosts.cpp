/*
 * Computes the transport costs of a list header in 32-bit floats. TransportProduct is the shared
 * step: the four cost functions scale its result to Sk, while Dopravne adds up the same kinds of
 * product at a hundred times that scale.
 */
#include "TransportCosts.h"

#include <cmath>
#include <cstdint>

float TransportProduct(std::initializer_list<long> values, float constant)
{
    float product = 1.0f;
    bool first = true;
    for (long v : values) {
        // An empty list leaves the product at 1, so the result is then the constant itself.
        product = first ? static_cast<float>(v) : product * static_cast<float>(v);
        first = false;
    }
    return product * constant;
}

float HaulageCost(const TransportValues& v) { return TransportProduct({v.m3, v.vzdialenost, v.odvoz}, 0.0001f); }

float LoadingCost(const TransportValues& v) { return TransportProduct({v.nakladanie, v.m3}, 0.0001f); }

float UnloadingCost(const TransportValues& v) { return TransportProduct({v.m3, v.vykladanie}, 0.0001f); }

float PositioningCost(const TransportValues& v) { return TransportProduct({v.pristavne}, 0.01f); }

long Dopravne(const TransportValues& v)
{
    // With odvoz 200, m3 1000 and vzdialenost 50 this gives 100000, that is 1000.00 Sk.
    float sum = TransportProduct({v.odvoz, v.m3, v.vzdialenost}, 0.01f);
    sum += TransportProduct({v.nakladanie, v.m3}, 0.01f);
    sum += TransportProduct({v.m3, v.vykladanie}, 0.01f);
    sum += static_cast<float>(v.pristavne);
    // Truncated toward zero; a sum beyond the column's 32 bits saturates instead of
    // wrapping into a negative total.
    const double total = std::trunc(static_cast<double>(sum));
    // NaN compares false with both limits below and would reach the cast.
    if (std::isnan(total))
        return 0;
    if (total >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (total <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<long>(total);
}

CString FormatCost(float cost)
{
    // Written as a negation so that NaN gives the empty text too.
    if (!(cost > 0.0f))
        return CString();
    return CString::Formatted(L"%9.2f", static_cast<double>(cost));
}
