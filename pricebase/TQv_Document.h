#pragma once

#include "TCodeList.h"
#include "TQV_ItemContainer.h"

#include <array>
#include <functional>
#include <vector>

// The root of a price-base document (price list, index document or price-base data): its attributes,
// its nine top-level containers, its type, and its windows-1251 XML file.
class TQv_Document : public TQV_Item
{
public:
    // "Document" with the price-list layout, empty values and the nine containers; type latch off,
    // xdtQvPrice, bdtMachine, NameDelimiter "-".
    TQv_Document();
    ~TQv_Document() override;
    TQvClass ClassKind() const override { return TQvClass::Document; }

    TQV_ItemContainer *Chapters() const { return FChapters.get(); }
    TQV_ItemContainer *Machines() const { return FMachines.get(); }
    TQV_ItemContainer *Materials() const { return FMaterials.get(); }
    TQV_ItemContainer *Workers() const { return FWorkers.get(); }
    TQV_ItemContainer *Mechanics() const { return FMechanics.get(); }
    TQV_ItemContainer *Zones() const { return FZones.get(); }
    TQV_ItemContainer *ResourceBulletin() const { return FResourceBulletin.get(); }
    TQV_ItemContainer *IndexAddOnTypes() const { return FIndexAddOnTypes.get(); }
    TQV_ItemContainer *MeasureUnits() const { return FMeasureUnits.get(); }
    // The top-level container of a kind, or null.
    TQV_ItemContainer *TopContainer(TQv_Container kind) const;

    TQv_XMLDocumentType GetDocumentType() const { return FState.DocumentType; }
    // Sets the type, lays the attributes out for it and fills them from its descriptor; nothing
    // while the type latch is on (the first call wins).
    void SetDocumentType(TQv_XMLDocumentType Value);
    // The same regardless of the latch.
    void SetNewDocumentType(TQv_XMLDocumentType Value);
    TQv_XMLBaseDocumentType BaseDataType() const { return FState.BaseDataType; }
    void SetBaseDataType(TQv_XMLBaseDocumentType Value);
    bool DocumentTypeInitialized() const { return FState.DocumentTypeInitialized; }
    // Delimiter of number groups; QChar(0) means none.
    QChar NameDelimiter() const { return FState.NameDelimiter; }
    void SetNameDelimiter(QChar Value) { FState.NameDelimiter = Value; }
    const TQv_ExcludeRead_Set &ExcludeRead() const { return FState.ExcludeRead; }
    void SetExcludeRead(const TQv_ExcludeRead_Set &Value) { FState.ExcludeRead = Value; }
    int XMLRowCount() const { return FState.XMLRowCount; }
    const QString &XMLFileName() const { return FState.XMLFileName; }
    void SetXMLFileName(const QString &Value) { FState.XMLFileName = Value; }

    // Clears the containers (not MeasureUnits) and the internal items; attribute values stay.
    std::vector<std::unique_ptr<TQV_Item>> Clear() override;
    // True when Chapters, Machines, Materials, Workers and Mechanics are all empty.
    bool DataIsEmpty() const;

    // Makes the code lists (empty) that reading with CheckCodes merges codes through; they last
    // until FreeCodeList, so appended files merge with those read before.
    void PrepareCodeList();
    void FreeCodeList();
    bool CodeListsPrepared() const { return FState.CodeListsPrepared; }
    // The code list of a kind while prepared, else null.
    TCodeList *CodeList(TQv_Container kind);

    // Reads a price-base file into the document (added to what it holds); appended files must be of
    // the same type and leave the document's attributes and zones. Throws an Exception naming the
    // file for an unreadable or unknown file; what was read before a failure stays, but a file that is
    // not well-formed changes nothing, even when the damage lies past where a stopped read stopped.
    // Every progress report carries the count of the file's nodes.
    void ReadFromXML(const QString &FileName, bool AppendData, bool CheckCodes, bool SynchronizeFolders, bool TreeOnly);
    // Adds the resource bulletin of a price-base data file.
    void ReadResourceBulletin(const QString &FileName);
    // Writes the document as a windows-1251 file (whole or not at all), its numbers and dates under
    // regional (the process's settings by default); with SaveEmpty false an empty document writes
    // nothing. Returns whether the file was written.
    bool WriteToXML(const QString &FileName, bool MakePrefixGroup, bool SaveEmpty,
                    const RegionalSettings &regional = regionalSettings());
    // The bytes that WriteToXML writes; empty when it would write nothing.
    QByteArray WriteToBytes(bool MakePrefixGroup, bool SaveEmpty, const RegionalSettings &regional = regionalSettings());
    // The XML document that WriteToXML saves; null when it would write nothing.
    std::unique_ptr<XmlDocument> WriteToXmlDocument(bool MakePrefixGroup, bool SaveEmpty,
                                                    const RegionalSettings &regional = regionalSettings());
    // Reads from a loaded XML document; fileName names it in messages.
    void ReadFromXmlDocument(const XmlDocument &xml, const QString &FileName, bool AppendData, bool CheckCodes,
                             bool SynchronizeFolders, bool TreeOnly);

    // Numbers and captions of the whole document: the chapter tree's numbers broken into chapter and
    // element parts; chapter titles glued into the element captions of the five content containers
    // (with DisabledChapters the shared titles used up are emptied and enabled again).
    void BreakElementNumbers();
    void GlueElementCaptions(bool DisabledChapters, bool SetTitleFormativeFalse);

    // ---- conversions ----
    // Turns this price-base data document of machines, materials, worker scale or cargo into a price
    // list for one zone: its chapter tree moves into the resource list and its elements become lines
    // with the zone's prices. Throws "Операция невозможна" (and changes nothing) for other documents.
    // The prices are made text under regional, as do ConvertToCommonFormat's (the process's settings by default).
    bool ConvertToQVPrice(int ZoneIndex, bool BasePriceToCurrPrice, const RegionalSettings &regional = regionalSettings());
    // Appends to DestList one price-base data document for each of the workers, machines and materials
    // of this price list that has items; false when none has. Throws "Операция невозможна" unless this
    // is a price list. This document is not changed.
    bool ConvertToCommonFormat(std::vector<std::unique_ptr<TQv_Document>> &DestList, bool ConvertBasePrice,
                               const RegionalSettings &regional = regionalSettings());
    // Makes this document a deep copy of Source (not its measure units, name, tag, file name and
    // excluded kinds).
    void LoadObjects(const TQv_Document *Source);

protected:
    std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const override;

private:
    void LayOut(TQv_XMLDocumentType Value);
    // The number of nodes at and below Node (elements and texts).
    static int CountNodes(XmlNode Node);
    // The document type a root element names, and the base-data type when its "Type" names one.
    struct RootType
    {
        TQv_XMLDocumentType document = xdtQvPrice;
        std::optional<TQv_XMLBaseDocumentType> base;
    };
    // The type the root element that reader stands on names; throws the unknown-type refusals.
    static RootType TypeOfRoot(const XmlReader &root, const QString &FileName, bool AppendData);
    // Refuses to append FileName, of type appended, to a document of another type or base-data type.
    void CheckAppendable(const RootType &appended, const QString &FileName) const;
    // Lays the document out for type.
    void IdentifyType(const RootType &type);
    // Takes the root's attributes when the root is named Name; whether it was.
    bool ReadRootAttributes(const XmlReader &root, ReadContext &context);
    // Reads a document from the start of reader; NodeCount is what XMLRowCount is set to once the file
    // is identified.
    void ReadDocument(XmlReader &reader, ReadContext &context, int NodeCount, const QString &FileName,
                      bool AppendData, bool CheckCodes, bool SynchronizeFolders, bool TreeOnly);
    // Reads FileName through Build, which builds from a reader at the file's start, in the read's
    // context, and gives XMLRowCount the count it is passed once the file is identified. A pass that
    // checks the whole file runs first; or, when Undoable and a refusal can be undone (ReadCanBeUndone),
    // the nodes are counted without a check (by the reader itself when no progress is reported) and the
    // reader checks the file as Build reads it and then to its end: a file it refuses then leaves the
    // document as it was, put back by the context's undo record.
    void ReadCheckedFile(const QString &FileName, bool Undoable, const std::vector<TQV_ItemContainer *> &Filled,
                         bool FillsCodeLists, const std::function<void(XmlReader &, ReadContext &, int)> &Build);
    // Whether a read that may fill Filled (and, with FillsCodeLists, the code lists) can be undone by
    // emptying them again: they are empty now.
    bool ReadCanBeUndone(const std::vector<TQV_ItemContainer *> &Filled, bool FillsCodeLists) const;
    // The end of a read that was not refused: the stop switch is cleared and the file name kept.
    void FinishReading(const QString &FileName);
    void WriteBaseDataType();
    // Streams the root element and the containers; returns whether the document has content.
    bool StreamDocument(XmlStreamWriter &out, bool MakePrefixGroup, const RegionalSettings &regional);
    // The top-level containers written after zones and bulletin, with their prefix-group switch.
    std::vector<std::pair<TQV_ItemContainer *, bool>> WrittenTops(bool MakePrefixGroup) const;
    // The nine top-level containers, new and empty, replacing any there were.
    void MakeTops();
    // A top-level container named for the document type.
    std::unique_ptr<TQV_ItemContainer> MakeTop(TQv_Container kind);

    // The document's own state: all it holds but its attributes, its containers and the code lists,
    // kept in one piece so that the undo of a refused read (ReadUndo) puts back every part of it. A new
    // field of the document belongs here unless it is one of those.
    struct State
    {
        TQv_XMLDocumentType DocumentType = xdtQvPrice;
        TQv_XMLBaseDocumentType BaseDataType = bdtMachine;
        bool DocumentTypeInitialized = false;
        bool CodeListsPrepared = false;
        QChar NameDelimiter = QLatin1Char('-');
        int XMLRowCount = 0;
        QString XMLFileName;
        TQv_ExcludeRead_Set ExcludeRead;
    };
    friend class ReadUndo;

    std::unique_ptr<TQV_ItemContainer> FChapters, FMachines, FMaterials, FWorkers, FMechanics, FZones;
    std::unique_ptr<TQV_ItemContainer> FResourceBulletin, FIndexAddOnTypes, FMeasureUnits;
    std::array<TCodeList, kContainerKindCount> FCodeLists;
    State FState;
};
