#pragma once

#include "ColumnSets.h"
#include "SpecColumn.h"

#include <QString>
#include <array>

struct ExportSettings;
struct SheetHead;

// How many rows at the top of a sheet the proposal looks at: title blocks and headers lie within them.
inline constexpr int proposalRowCount = 60;

// What the header texts of a sheet say of its columns, for one data type of the document.
struct MappingProposal
{
    // Worksheet row number of the first data row: the row after the header block and after the row
    // that numbers the columns, when there is one. 0 when no header was found.
    int firstRow = 0;
    // Worksheet row number of the header block's first row; 0 when no header was found.
    int headerRow = 0;
    // The column of each kind found, 1 to 26; 0 for a kind not found or left out for doubt.
    TColumnNumbers columns{};
    // The header text each kind found matched, its levels joined by " / " ("Стоимость единицы, руб. /
    // всего"); empty for a kind not found.
    std::array<QString, SpecColumnCount> matched;
    // The header names a caption and at least two other kinds, and no kind was left out because two
    // columns claimed it: the proposal may be offered without being asked for.
    bool confident = false;
};

// Proposes the first data row and the column of each kind from the header texts at the top of a
// sheet. Only kinds the data type uses (the resource quantity counted for rates) are proposed; hidden
// columns, columns beyond Z and total columns ("Общая стоимость", "Сумма", "всего" under labour) are
// never mapped; a kind two columns claim is left out.
MappingProposal proposeMapping(const SheetHead &head, int dataType);

// Takes the proposal into the settings: the first data row, and each kind found checked on its column;
// the kinds not found are unchecked (their columns stay as they were). A proposal without a header
// (firstRow 0) changes nothing.
void applyMappingProposal(const MappingProposal &proposal, ExportSettings &settings);
// Whether a confident proposal would change what an export with the settings reads: its first row or
// the column of a kind the run uses.
bool proposalDiffers(const MappingProposal &proposal, const ExportSettings &settings);
// The proposal as a column set: its first row and the kinds found on their columns.
ColumnSet proposalColumnSet(const MappingProposal &proposal);
