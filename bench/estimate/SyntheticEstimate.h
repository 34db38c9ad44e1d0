#pragma once

#include "QvEstimateClasses.h"

#include <memory>

// An estimate of positions in chapters of 500, each position with a base price and three resource
// lines (workers, machinists, a material), its code "01-01-NNN-01".
std::unique_ptr<TXML_Estimate_Document> buildSyntheticEstimate(int positions);
