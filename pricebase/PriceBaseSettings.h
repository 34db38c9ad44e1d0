#pragma once

#include "QvTypes.h"

#include <QString>
#include <atomic>
#include <functional>

// The library-wide switches that steer writing and reading of every price-base document. One object
// in force at a time; tests and the command line set it and restore it (ScopedPriceBaseSettings).
struct PriceBaseSettings
{
    // Receives, after each item read, the number of attributes and child items that the step read
    // (1 for a skipped node) and the document's XMLRowCount. Empty: no progress reports.
    std::function<void(int stepCount, int rowCount)> Progress;
    // Attributes with an empty value are written too (with an empty value).
    bool WriteEmptyAttributes = false;
    // No internal items; data-document elements keep 4 attributes; no zones and resource bulletin.
    bool WriteStructureOnly = false;
    // Chapters without an enabled element are written too.
    bool WriteEmptyChapters = false;
    // Containers of these kinds are not written.
    TQv_Container_Set ExcludeWrite;
    // Code prefixes of machine and material resources in price lists.
    QString MachinePrefix = QStringLiteral("СЦЭМ-");
    QString MaterialPrefix = QStringLiteral("СЦМ-");
};

// The settings in force (start values until changed).
PriceBaseSettings &priceBaseSettings();

// Set by a caller (any thread) to stop reading a file after the current top-level element;
// cleared when reading ends.
std::atomic<bool> &StopReading();

// Replaces the settings for a scope and restores the previous ones on exit.
class ScopedPriceBaseSettings
{
public:
    explicit ScopedPriceBaseSettings(PriceBaseSettings settings);
    ~ScopedPriceBaseSettings();
    ScopedPriceBaseSettings(const ScopedPriceBaseSettings &) = delete;
    ScopedPriceBaseSettings &operator=(const ScopedPriceBaseSettings &) = delete;

private:
    PriceBaseSettings m_previous;
};
