#pragma once

#include "SpecColumn.h"

// Which controls of the column grid are available for which data type of the document and for the
// option "ресурсная часть в расценках". The window and the command line both decide by these.

// The data types of the document, in the order of the radio group "Тип данных документа".
enum ExportDataType { dtRates = 0, dtMachines = 1, dtMaterials = 2 };
// The price levels of positions, in the order of the radio group "Уровень цен позиций".
enum ExportPriceLevel { plCurrent = 0, pl2001 = 1, pl1984 = 2 };

// Whether the kind's check box is enabled: "Стоимость" for machines and materials, the first "ЗПМ" for
// machines, "ПЗ" to "ТЗМ" for rates, "Расход ресурса" when the resource option is checked, the rest always.
bool columnAvailable(TSpecColumn column, int dataType, bool includeResource);
// Whether the kind's availability depends on the data type (its edit and up-down follow the data type).
bool columnFollowsDataType(TSpecColumn column);
// Whether the check box "ресурсная часть в расценках" is enabled: for rates only.
bool includeResourceAvailable(int dataType);
// The column table of a run: the number of each kind whose check box is checked and available, 0 for the others.
TColumnNumbers runColumnTable(const TColumnNumbers &columns, const ColumnFlags &checked, int dataType,
                              bool includeResource);
