#pragma once

struct CliCommand;

// The commands on a workbook: sheets, export, preview and suggest. Each returns the exit code; throws
// Exception for what a file holds or lacks.
int runSheets(const CliCommand &command);
int runExport(const CliCommand &command);
int runPreview(const CliCommand &command);
int runSuggest(const CliCommand &command);
