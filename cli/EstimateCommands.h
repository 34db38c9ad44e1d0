#pragma once

#include "EstimateCommandLine.h"

// Runs "estimate from-pricebase" or "estimate to-pricebase"; returns the exit code. Throws Exception
// (exit 1) and UsageError (exit 2).
int runEstimateCommand(const EstimateCommand &command);
