#pragma once

#include "QvTypes.h"
#include "TXML_Estimate_Container.h"

#include <functional>
#include <memory>
#include <vector>

class TQv_Document;

// Called when an item is added below the chapter list or the signature list: the document and the
// added item's Name.
using TContainerReplenishEvent = std::function<void(TXML_Estimate_Document *Sender, const QString &ElementName)>;
// Progress of the conversion to the price-base format; setting BreakConvert stops it.
using TPositionConvertEvent =
    std::function<void(TXML_Estimate_Document *Sender, int PositionIndex, int PositionCount, bool &BreakConvert)>;

// The identifier that the "DocumentType" of every estimate file holds.
inline const QString &EstimateDocumentTypeId()
{
    static const QString id = QStringLiteral("{2B0470FD-477C-4359-9F34-EEBE36B7D340}");
    return id;
}

// The root of an estimate: "Document" with "DocumentType" set, the work-type catalogue with its 2001
// and 1984 editions, the chapter list and six empty signature slots. Owns its whole tree.
class TXML_Estimate_Document : public TXML_Estimate_Container
{
public:
    // A new document with the fixed skeleton; its own Estimate is aDocument (normally null).
    explicit TXML_Estimate_Document(TXML_Estimate_Document *aDocument = nullptr);

    // The chapter list ("Chapters"), owned by the tree.
    TXML_Estimate_Container *Chapters() const { return FChapters; }
    // The signature list ("Signs"), owned by the tree.
    TXML_Estimate_Container *Signs() const { return FSigns; }
    // The "Vids_Rab" edition of the work-type catalogue for the 2001 price base. Null after
    // ReadFromCommonFormat without a guide file, which frees the editions made with the document.
    TXML_Estimate_Container *CNT2001() const { return FCNT2001; }
    // The "Vids_Rab" edition for the 1984 price base; null as CNT2001.
    TXML_Estimate_Container *CNT1984() const { return FCNT1984; }

    const TContainerReplenishEvent &OnContainerReplenish() const { return FOnContainerReplenish; }
    void SetOnContainerReplenish(TContainerReplenishEvent handler) { FOnContainerReplenish = std::move(handler); }
    const TPositionConvertEvent &OnPositionConvert() const { return FOnPositionConvert; }
    void SetOnPositionConvert(TPositionConvertEvent handler) { FOnPositionConvert = std::move(handler); }

    // Writes the whole tree as an estimate XML file in UTF-8, replacing FileName whole or not at all,
    // its numbers and dates under regional (the process's settings by default). Throws the model's
    // writing errors and the file's save error; the tree is left as it was, except that composed
    // "Options" texts stay.
    void WriteToXML(const QString &FileName, const RegionalSettings &regional = regionalSettings());
    // Whether the file can be written while the chapters are still being made (EstimateStreamWriter):
    // the document and its chapter list are enabled and no nested document stands in the tree.
    bool CanWriteWhileFilling() const;
    // Hands a finished chapter to the file being written: it and every chapter before it are written
    // and freed.
    using ChapterFlush = std::function<void(TXML_Estimate_Item *lastFinished)>;
    // Writes the file through an EstimateStreamWriter while fill makes the chapters and flushes those
    // it has finished, under regional. An exception from fill leaves any existing file untouched.
    void WriteToXMLWhileFilling(const QString &FileName, const std::function<void(const ChapterFlush &flush)> &fill,
                                const RegionalSettings &regional = regionalSettings());
    // Replaces the chapter list's children with the chapters of an estimate XML file. A file that is
    // missing, no regular file (a named pipe), not well-formed, or whose root lacks the estimate
    // "DocumentType" is refused with
    // "Содержание файла не распознано " + line feed + FileName; on any error the model is unchanged.
    void ReadFromXML(const QString &FileName);

    // Fills the estimate from a price-base data document: every element below a top-level chapter of
    // Source becomes a position with its prices and resource lines, for the 0-based price zone
    // ZoneIndex, at base prices (BasePriceLevel) or current ones. The work-type catalogue is replaced by
    // the guide file VrGuide (none when empty or missing; CNT2001 and CNT1984 then become null) with
    // the work types the positions use enabled. Chapters and Signs are emptied first, and Source gets
    // glued captions. A guide that is not well-formed XML is refused (XmlDocument::loadFromFile) before
    // anything changes. Errors of the price-base items pass on, naming Source's file; what was converted
    // so far stays.
    void ReadFromCommonFormat(TQv_Document *Source, bool BasePriceLevel, int ZoneIndex, const QString &VrGuide);
    // Turns the positions into price-base data documents, one per collection (the first part of the
    // "Code", split at "-" and "."), with chapters from the code for rates; codes of fewer than three
    // parts are left out. Appends the documents it makes to Dest (the caller owns them) or adds to those
    // already there. OnPositionConvert reports each converted position and can stop the conversion.
    // Costs made text are made under regional (the process's settings by default).
    void ConvertToCommonFormat(std::vector<std::unique_ptr<TQv_Document>> &Dest, TQv_XMLBaseDocumentType BaseDataType,
                               const RegionalSettings &regional = regionalSettings());

    bool isDocument() const override { return true; }

private:
    void LoadWorkTypeGuide(const XmlDocument &guide);

    TXML_Estimate_Container *FChapters = nullptr;
    TXML_Estimate_Container *FSigns = nullptr;
    TPositionConvertEvent FOnPositionConvert;
    TContainerReplenishEvent FOnContainerReplenish;
    TXML_Estimate_Container *FCNT2001 = nullptr;
    TXML_Estimate_Container *FCNT1984 = nullptr;
};
