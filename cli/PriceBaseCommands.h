#pragma once

#include "PriceBaseCommandLine.h"

// Runs "pricebase info" or "pricebase rewrite"; returns the exit code. Throws Exception (exit 1) and
// UsageError (exit 2).
int runPriceBaseCommand(const PriceBaseCommand &command);
