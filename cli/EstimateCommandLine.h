#pragma once

#include "CommandLine.h"
#include "QvTypes.h"

#include <QString>
#include <QStringList>

// One parsed "estimate" command of specexport-cli.
struct EstimateCommand
{
    enum Kind { Help, FromPriceBase, ToPriceBase };
    Kind kind = Help;
    QString helpText;
    QString file;
    // from-pricebase
    QString outputFile;
    bool basePriceLevel = false;
    int zone = 0;
    QString workKinds;
    // to-pricebase
    QString outputDir;
    TQv_XMLBaseDocumentType baseDataType = bdtERs;
    Verbosity verbosity = Verbosity::Normal;
};

// Parses the arguments after "estimate"; throws UsageError.
EstimateCommand parseEstimateCommandLine(const QStringList &arguments);
QString estimateHelp();

// File names for documents named names, safe to put into one folder: every character that is not a
// letter, digit, "-" or "_" becomes "_", an empty name becomes "document", and a name already given
// gets "-2", "-3"... The extension is not included.
QStringList uniqueSafeFileNames(const QStringList &names);
