#pragma once

#include "QvClasses_v2.h"

#include <memory>

// A price-base data document of rates as a collection holds them: rows under chapters and tables
// (100 rows per table, 10 tables per chapter), each with 3 to 6 costs (every fifth per zone), half of
// them with resource lists of 2 to 4 outlays.
std::unique_ptr<TQv_Document> buildSyntheticRates(int rows, int zones);
