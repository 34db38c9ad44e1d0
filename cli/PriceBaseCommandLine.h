/*
 * Declares the parsed form of a "pricebase" command line: one flat struct that holds the verb and
 * the options of every verb, each left at its default unless given. It also declares the parser
 * that fills it and the help texts it prints.
 */
#pragma once

#include "CommandLine.h"
#include "QvTypes.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One parsed "pricebase" command of specexport-cli.
struct PriceBaseCommand
{
    enum Kind { Help, Info, Rewrite, ToPriceList, FromPriceList };
    // Help, the default, means only helpText is meaningful and there is nothing to run.
    Kind kind = Help;
    QString helpText;
    QString file;
    QString outputFile;
    // from-price-list: the folder of the documents written.
    QString outputDir;
    // Reading.
    bool checkCodes = false;
    bool synchronizeFolders = false;
    bool treeOnly = false;
    QStringList appendFiles;
    TQv_Container_Set excludeRead;
    QString bulletinFile;
    // Processing, in this order.
    bool breakNumbers = false;
    bool glueCaptions = false;
    bool sortChapters = false;
    bool sortElements = false;
    bool sortElementsBroken = false;
    // Writing.
    bool prefixGroups = false;
    bool saveEmpty = false;
    bool structureOnly = false;
    bool writeEmptyAttributes = false;
    bool writeEmptyChapters = false;
    TQv_Container_Set excludeWrite;
    // Unset keeps the prefix already held by the price base settings.
    std::optional<QString> machinePrefix;
    std::optional<QString> materialPrefix;
    // Unset keeps the locale's separator.
    std::optional<QChar> decimalSeparator;
    // to-price-list.
    int zoneIndex = -1;
    bool baseToCurrent = false;
    // from-price-list.
    bool convertBasePrice = false;
    Verbosity verbosity = Verbosity::Normal;
};

// Parses the arguments after "pricebase"; throws UsageError.
PriceBaseCommand parsePriceBaseCommandLine(const QStringList &arguments);
QString priceBaseHelp();
QString priceBaseInfoHelp();
QString priceBaseRewriteHelp();
QString priceBaseToPriceListHelp();
QString priceBaseFromPriceListHelp();
