#pragma once

#include "RegionalSettings.h"

#include <QString>
#include <memory>

class ChapterWriter;
class TXML_Estimate_Document;
class TXML_Estimate_Item;
class XmlStreamFile;

// Writes the estimate XML file of a document while its chapters are still being made, so that a
// large estimate need not be held whole: everything before the chapters is written when the writer
// starts (it must not change after), each chapter handed over as finished is written and freed on a
// second thread, and finish() writes the remaining chapters and the rest. The bytes are those
// WriteToXML gives for the whole document. A document that cannot be written this way
// (CanWriteWhileFilling) is written whole by finish(). The file is replaced whole or not at all:
// without finish() nothing is written and an existing file stays as it was.
class EstimateStreamWriter
{
public:
    // Starts fileName, whose numbers and dates are written under regional. Throws Exception naming the
    // file when it cannot be written, and the model's writing errors (a name XML does not allow).
    EstimateStreamWriter(TXML_Estimate_Document &document, const QString &fileName,
                         const RegionalSettings &regional = regionalSettings());
    ~EstimateStreamWriter();
    EstimateStreamWriter(const EstimateStreamWriter &) = delete;
    EstimateStreamWriter &operator=(const EstimateStreamWriter &) = delete;

    // Hands lastFinished, one of the document's chapters, and every chapter before it to the file;
    // they leave the document. A chapter the list does not hold is passed over. Throws what writing
    // an earlier chapter threw.
    void chapterFinished(TXML_Estimate_Item *lastFinished);
    // Writes what is left and puts the file in place; throws Exception naming the file when it
    // cannot be written.
    void finish();

private:
    TXML_Estimate_Document &m_document;
    QString m_fileName;
    RegionalSettings m_regional;
    // Null when the document is written whole.
    std::unique_ptr<XmlStreamFile> m_file;
    // Declared after the file, which it writes into: it stops first.
    std::unique_ptr<ChapterWriter> m_chapters;
};
