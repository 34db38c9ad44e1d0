/*
 * Keeps the settings and the stop flag as function-local statics created on first call.
 */
#include "PriceBaseSettings.h"

PriceBaseSettings &priceBaseSettings()
{
    static PriceBaseSettings settings;
    return settings;
}

std::atomic<bool> &StopReading()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// m_previous copies the old settings before the assignment below overwrites them.
ScopedPriceBaseSettings::ScopedPriceBaseSettings(PriceBaseSettings settings) : m_previous(priceBaseSettings())
{
    priceBaseSettings() = std::move(settings);
}

ScopedPriceBaseSettings::~ScopedPriceBaseSettings()
{
    priceBaseSettings() = std::move(m_previous);
}
