/*
 * Owns the top containers of a price document and reads and writes them as one XML file. Reading
 * checks the root's document type, lays out the document, and then hands each top-level child
 * element to its container. Large files are read in one pass that can be undone, and smaller ones
 * are checked first. Writing either builds an XmlDocument tree or streams the same content, always
 * in Windows-1251. The optional code lists are shared with the containers while reading, and
 * FState carries the type, the file name and the row count between calls.
 */
#include "TQv_Document.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "InputFile.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseSettings.h"
#include "PriceBaseText.h"
#include "ReadContext.h"
#include "TQv_Element.h"
#include "XmlFileReader.h"
#include "XmlNodeCounter.h"
#include "XmlNodeReader.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <new>
#include <optional>

TQv_Document::TQv_Document() : TQV_Item(QStringLiteral("Document"), nullptr, nullptr)
{
    InitAttributes(PriceBaseLayouts::Document(xdtQvPrice));
    // MakeTop uses FState.DocumentType as it stands here, so the container names follow the
    // default type, not the price layout just set.
    MakeTops();
}

TQv_Document::~TQv_Document()
{
    // The code lists are emptied before the containers they refer to are destroyed.
    for (TCodeList &list : FCodeLists)
        list.Clear();
}

void TQv_Document::MakeTops()
{
    FChapters = MakeTop(cntChapters);
    FMachines = MakeTop(cntMachineList);
    FMaterials = MakeTop(cntMaterialList);
    FWorkers = MakeTop(cntWorkerList);
    FMechanics = MakeTop(cntMechanicList);
    FZones = MakeTop(cntZoneList);
    FResourceBulletin = MakeTop(cntResourceBulletin);
    FIndexAddOnTypes = MakeTop(cntIndexAddOnTypes);
    FMeasureUnits = MakeTop(cntMeasureUnits);
}

std::unique_ptr<TQV_ItemContainer> TQv_Document::MakeTop(TQv_Container kind)
{
    // Tops have no parent item, but they know the document.
    auto container = std::make_unique<TQV_ItemContainer>(ContainerName(kind, FState.DocumentType), this, nullptr);
    container->SetContainerType(kind);
    return container;
}

TQV_ItemContainer *TQv_Document::TopContainer(TQv_Container kind) const
{
    switch (kind) {
    case cntChapters: return Chapters();
    case cntMachineList: return Machines();
    case cntMaterialList: return Materials();
    case cntWorkerList: return Workers();
    case cntMechanicList: return Mechanics();
    case cntZoneList: return Zones();
    case cntResourceBulletin: return ResourceBulletin();
    case cntIndexAddOnTypes: return IndexAddOnTypes();
    case cntMeasureUnits: return MeasureUnits();
    // Kinds without a top container, such as signatures or factor groups, give null.
    default: return nullptr;
    }
}

std::unique_ptr<TQV_Item> TQv_Document::MakeSameClass(TQv_Document *) const
{
    // A document cannot be duplicated as an item; copying one always throws.
    throw Exception(PriceBaseMessages::invalidOperation());
}

void TQv_Document::LayOut(TQv_XMLDocumentType Value)
{
    FState.DocumentType = Value;
    InitAttributes(PriceBaseLayouts::Document(Value));
    // Price and index documents mark only their document-type GUID. Every other type is base data,
    // which also needs its type name and prefix.
    if (Value == xdtQvPrice)
        StoreAttribute(PriceDocumentAttr::DocumentType, Variant(PriceListDescriptor().DocTypeGUID));
    else if (Value == xdtIndex)
        StoreAttribute(PriceDocumentAttr::DocumentType, Variant(IndexDescriptor().DocTypeGUID));
    else
        WriteBaseDataType();
    // Once set, later SetDocumentType calls are ignored until the flag is reset; ReadDocument and
    // ReadResourceBulletin reset it.
    FState.DocumentTypeInitialized = true;
}

void TQv_Document::WriteBaseDataType()
{
    const TDocTypeDescriptor &descriptor = BaseDataDescriptor(FState.BaseDataType);
    StoreAttribute(BaseDocumentAttr::DocumentType, Variant(descriptor.DocTypeGUID));
    // An empty name or prefix is stored as a null Variant, not as an empty string.
    StoreAttribute(BaseDocumentAttr::Type, descriptor.Name.isEmpty() ? Variant() : Variant(descriptor.Name));
    StoreAttribute(BaseDocumentAttr::TypeName, descriptor.Prefix.isEmpty() ? Variant() : Variant(descriptor.Prefix));
}

void TQv_Document::SetDocumentType(TQv_XMLDocumentType Value)
{
    // Keeps the first layout. SetNewDocumentType is the way to force a new one.
    if (FState.DocumentTypeInitialized)
        return;
    LayOut(Value);
}

void TQv_Document::SetNewDocumentType(TQv_XMLDocumentType Value)
{
    LayOut(Value);
}

void TQv_Document::SetBaseDataType(TQv_XMLBaseDocumentType Value)
{
    if (Value == FState.BaseDataType)
        return;
    FState.BaseDataType = Value;
    // Only the price-base data layout has "Type" and "TypeName"; other layouts keep theirs.
    if (FState.DocumentType == xdtBaseData)
        WriteBaseDataType();
}

std::vector<std::unique_ptr<TQV_Item>> TQv_Document::Clear()
{
    // The code lists refer to elements that are about to go.
    for (TCodeList &list : FCodeLists)
        list.Clear();
    // Measure units are not in this list and keep their items.
    for (TQV_ItemContainer *container : {IndexAddOnTypes(), ResourceBulletin(), Chapters(), Machines(), Materials(),
                                         Workers(), Mechanics(), Zones()})
        container->Clear();
    // The document's own attribute values survive the base Clear: they are saved before it and
    // restored after it.
    const TVariantArray values = GetAttributeValues();
    std::vector<std::unique_ptr<TQV_Item>> kept = TQV_Item::Clear();
    SetAttributeValues(values);
    FState.XMLFileName.clear();
    return kept;
}

bool TQv_Document::DataIsEmpty() const
{
    // Only these five containers count as data; zones, the resource bulletin, add-on types and
    // measure units may still hold items.
    for (const TQV_ItemContainer *container : {Chapters(), Machines(), Materials(), Workers(), Mechanics()})
        if (container->ItemsCount() > 0)
            return false;
    return true;
}

void TQv_Document::PrepareCodeList()
{
    // Preparing starts from empty lists. Both this and FreeCodeList empty the lists; they differ
    // only in the flag that CodeList checks.
    for (TCodeList &list : FCodeLists)
        list.Clear();
    FState.CodeListsPrepared = true;
}

void TQv_Document::FreeCodeList()
{
    for (TCodeList &list : FCodeLists)
        list.Clear();
    FState.CodeListsPrepared = false;
}

TCodeList *TQv_Document::CodeList(TQv_Container kind)
{
    // Until PrepareCodeList runs, containers get no list and so record no codes.
    return FState.CodeListsPrepared ? &FCodeLists[kind] : nullptr;
}

int TQv_Document::CountNodes(XmlNode Node)
{
    if (Node.isNull())
        throw Exception(PriceBaseMessages::noParentNode());
    // Walked without recursion: a file may nest deeper than the stack would allow.
    int count = 0;
    const XmlNode top = Node;
    XmlNode node = Node;
    while (!node.isNull()) {
        ++count;
        // Goes down first. Otherwise it climbs past every last child and then steps to the next
        // sibling. Example: a root with children A (which has child A1) and B counts root, A, A1,
        // B, giving 4.
        if (XmlNode child = node.firstChild(); !child.isNull()) {
            node = child;
            continue;
        }
        while (!node.isNull() && node != top && node.nextSibling().isNull())
            node = node.parent();
        // Reaching the starting node again ends the walk, so siblings of the start are never
        // counted.
        if (node.isNull() || node == top)
            break;
        node = node.nextSibling();
    }
    return count;
}

namespace {

// The refusal of a file its reader found not well-formed: entity declarations and want of memory are
// refused with their own messages; anything else is no price-base file.
[[noreturn]] void RefuseFile(const QString &FileName, const Exception &error)
{
    // A message containing "DTD", or the out-of-memory message built by BuildNamingTheFile, passes
    // through unchanged.
    if (error.message().contains(QStringLiteral("DTD")) || error.message() == outOfMemoryMessage(FileName))
        throw error;
    throw Exception(PriceBaseMessages::fileNotRecognised(FileName));
}

int NodeCountOf(qint64 count)
{
    // Clamps to int. For example, 3,000,000,000 nodes gives 2,147,483,647.
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

// Reads the whole file once, as loading it into a tree would: a file that is no XML is refused before
// the document reads any of it. Returns the number of its nodes.
int CheckedNodeCount(const QString &FileName)
{
    try {
        // A throwing reader goes through RefuseFile, which never returns, so the function does not
        // fall off its end.
        return NodeCountOf(XmlFileReader(FileName).readToEnd());
    } catch (const Exception &error) {
        RefuseFile(FileName, error);
    }
}

// The nodes of the file counted without checking it, or none for a file the reader must count.
std::optional<int> UncheckedNodeCount(const QString &FileName)
{
    try {
        const std::optional<qint64> count = XmlNodeCounter::countFile(FileName);
        // A counter that cannot count the file gives no value, and ReadCheckedFile then falls back
        // to the checked count.
        return count ? std::optional<int>(NodeCountOf(*count)) : std::nullopt;
    } catch (const Exception &error) {
        RefuseFile(FileName, error);
    }
}

// From this size on a file is read in one pass that checks it while the document is built, and a
// refusal is undone. A smaller one is checked first in a few milliseconds.
constexpr qint64 kOnePassFrom = qint64(1) << 20;

// XMLRowCount while a read whose count nobody waits for counts the nodes as it passes them.
constexpr int kCountedWhileRead = -1;

// Builds the document from reader; an error in what the file holds names the file and the line.
template <typename Build>
void BuildNamingTheFile(XmlReader &reader, const QString &FileName, Build &&build)
{
    try {
        build();
    } catch (const Exception &error) {
        // Only errors of type Exception get the file name and the reader's current line. Running
        // out of memory becomes its own message, which RefuseFile lets through.
        throw errorInFile(error, FileName, reader.line());
    } catch (const std::bad_alloc &) {
        throw Exception(outOfMemoryMessage(FileName));
    }
}

} // namespace

bool TQv_Document::ReadCanBeUndone(const std::vector<TQV_ItemContainer *> &Filled, bool FillsCodeLists) const
{
    // Undo is offered only when every container to be filled starts empty, counting internal items
    // too. Otherwise undoing could not tell old items from read ones.
    for (const TQV_ItemContainer *container : Filled)
        if (container->ItemsCount() > 0 || container->InternalItemCount() > 0)
            return false;
    // Code lists matter only when this read fills them and they are prepared; unprepared lists
    // collect nothing.
    if (FillsCodeLists && FState.CodeListsPrepared)
        for (const TCodeList &list : FCodeLists)
            if (list.Count() > 0)
                return false;
    return true;
}

void TQv_Document::ReadCheckedFile(const QString &FileName, bool Undoable, const std::vector<TQV_ItemContainer *> &Filled,
                                   bool FillsCodeLists, const std::function<void(XmlReader &, ReadContext &, int)> &BuildFrom)
{
    const auto Build = [&](XmlReader &reader, ReadContext &context, int nodes) {
        BuildNamingTheFile(reader, FileName, [&] { BuildFrom(reader, context, nodes); });
    };
    const QFileInfo file(FileName);
    if (!file.isFile())
        throw Exception(QStringLiteral("Файл «%1» не найден").arg(FileName));
    ReadContext context(ReadContext::Values::Shared);
    std::optional<int> nodes;
    // The one-pass path needs all three: an undoable read, a file of at least kOnePassFrom bytes,
    // and empty targets.
    if (Undoable && file.size() >= kOnePassFrom && ReadCanBeUndone(Filled, FillsCodeLists)) {
        context.keepUndo(*this, Filled, FillsCodeLists);
        // Only progress reports need the count before the build; without them the reader counts.
        nodes = priceBaseSettings().Progress ? UncheckedNodeCount(FileName) : std::optional<int>(kCountedWhileRead);
    }
    // Two passes: the whole file is checked and counted first, and only then read again to build
    // the document.
    if (!nodes) {
        const int checked = CheckedNodeCount(FileName);
        XmlFileReader reader(FileName);
        Build(reader, context, checked);
        FinishReading(FileName);
        return;
    }

    // One pass: the reader that the document is built from reads on to the end after the build, which
    // checks the rest of the file (a stopped read too, so that a damaged file is refused as ever).
    const auto refuse = [&](const Exception &error) {
        context.undo();
        RefuseFile(FileName, error);
    };
    std::optional<XmlFileReader> fileReader;
    try {
        // Even opening the reader can fail; the undo kept above is applied before the file is
        // refused.
        fileReader.emplace(FileName);
    } catch (const Exception &error) {
        refuse(error);
    }
    XmlFileReader &reader = *fileReader;
    std::optional<Exception> buildError;
    try {
        Build(reader, context, *nodes);
    } catch (const Exception &error) {
        // When the reader itself rejected the file, the build error is caused by bad XML: the read
        // is undone and the file refused.
        if (reader.refused())
            refuse(error);
        // The build's own error stands only for a well-formed file; what was read then stays.
        buildError = error;
    }
    try {
        // Reading on to the end finds damage after the point where the build stopped.
        reader.readToEnd();
    } catch (const Exception &error) {
        refuse(error);
    }
    // When the build ran with the placeholder count, the real count is taken from what the reader
    // passed.
    if (FState.XMLRowCount == kCountedWhileRead)
        FState.XMLRowCount = NodeCountOf(reader.nodesRead());
    // The build's own error is thrown only after the whole file proved well-formed, with the read
    // items kept.
    if (buildError)
        throw *buildError;
    FinishReading(FileName);
}

void TQv_Document::FinishReading(const QString &FileName)
{
    // The stop request is cleared after every finished read, so it affects only the read that was
    // running.
    StopReading().store(false);
    FState.XMLFileName = FileName;
}

TQv_Document::RootType TQv_Document::TypeOfRoot(const XmlReader &root, const QString &FileName, bool AppendData)
{
    RootType named;
    const QString type = root.attribute("DocumentType");
    if (type == PriceListDescriptor().DocTypeGUID) {
        named.document = xdtQvPrice;
    } else if (type == IndexDescriptor().DocTypeGUID) {
        named.document = xdtIndex;
    } else if (type == BaseDataDescriptor(bdtMachine).DocTypeGUID || type == LegacyBaseDataGUID()) {
        named.document = xdtBaseData;
        if (root.hasAttribute("Type")) {
            const QString baseType = root.attribute("Type");
            // The base type is matched against each descriptor's trimmed name. An unmatched name
            // leaves the base unset, so the current base type stays.
            for (int b = 0; b < kBaseDataTypeCount; ++b)
                if (baseType == BaseDataDescriptor(TQv_XMLBaseDocumentType(b)).Name.trimmed()) {
                    named.base = TQv_XMLBaseDocumentType(b);
                    break;
                }
        } else if (AppendData) {
            throw Exception(PriceBaseMessages::unknownDocumentType(FileName));
        }
    } else {
        throw Exception(PriceBaseMessages::unknownXmlDocumentType(FileName));
    }
    return named;
}

void TQv_Document::CheckAppendable(const RootType &appended, const QString &FileName) const
{
    if (appended.document != FState.DocumentType)
        throw Exception(PriceBaseMessages::incompatibleDocumentTypes());
    // A base-data file whose base type is unknown is let through. A known one must equal the
    // current base type.
    if (appended.document == xdtBaseData && appended.base && *appended.base != FState.BaseDataType)
        throw Exception(PriceBaseMessages::incompatibleBaseDataTypes(FState.XMLFileName, BaseDataDescriptor(FState.BaseDataType).Name.trimmed(),
                                                                     FileName, BaseDataDescriptor(*appended.base).Name.trimmed()));
}

void TQv_Document::IdentifyType(const RootType &type)
{
    SetDocumentType(type.document);
    // Without a named base type the current one is kept.
    if (type.document == xdtBaseData && type.base)
        SetBaseDataType(*type.base);
}

bool TQv_Document::ReadRootAttributes(const XmlReader &root, ReadContext &context)
{
    // A root whose name does not match is counted as one node of progress and returns false.
    // ReadDocument then reads none of its children.
    const bool taken = NameMatches(root);
    ReportProgress(taken ? ReadElementAttributes(root, context) : 1);
    return taken;
}

void TQv_Document::ReadFromXML(const QString &FileName, bool AppendData, bool CheckCodes, bool SynchronizeFolders,
                               bool TreeOnly)
{
    // Appended files are checked before they are read: what was there before cannot be told from what they add.
    ReadCheckedFile(FileName, !AppendData,
                    {Chapters(), Workers(), Mechanics(), Machines(), Materials(), ResourceBulletin(), IndexAddOnTypes(), Zones()},
                    true, [&](XmlReader &reader, ReadContext &context, int nodes) {
                        // Appended reads are not undoable (!AppendData), and this read fills the
                        // code lists.
                        ReadDocument(reader, context, nodes, FileName, AppendData, CheckCodes, SynchronizeFolders, TreeOnly);
                    });
}

void TQv_Document::ReadFromXmlDocument(const XmlDocument &xml, const QString &FileName, bool AppendData, bool CheckCodes,
                                       bool SynchronizeFolders, bool TreeOnly)
{
    const XmlNode root = xml.documentElement();
    // A tree read has no checking pass. Its nodes are counted by walking the tree, and an empty
    // tree counts 0.
    const int nodes = root.isNull() ? 0 : CountNodes(root);
    XmlNodeReader reader(root, FileName);
    ReadContext context(ReadContext::Values::Shared);
    BuildNamingTheFile(reader, FileName, [&] {
        ReadDocument(reader, context, nodes, FileName, AppendData, CheckCodes, SynchronizeFolders, TreeOnly);
    });
    FinishReading(FileName);
}

void TQv_Document::ReadDocument(XmlReader &reader, ReadContext &context, int NodeCount, const QString &FileName,
                                bool AppendData, bool CheckCodes, bool SynchronizeFolders, bool TreeOnly)
{
    // The first element must be the root and must carry "DocumentType"; otherwise the file is not
    // taken as a price-base file.
    if (!reader.nextChildElement() || !reader.hasAttribute("DocumentType"))
        throw Exception(PriceBaseMessages::fileNotRecognised(FileName));
    const RootType named = TypeOfRoot(reader, FileName, AppendData);
    // A refused append leaves the document as it was: the type is checked before it is laid out anew.
    if (AppendData)
        CheckAppendable(named, FileName);
    // Clearing the flag lets IdentifyType lay the document out again for the type the file names.
    FState.DocumentTypeInitialized = false;
    IdentifyType(named);
    FState.XMLRowCount = NodeCount;

    // When appending, the root attributes of the new file are read and then replaced by the values
    // the document already had.
    const TVariantArray values = GetAttributeValues();
    const bool taken = ReadRootAttributes(reader, context);
    if (AppendData)
        SetAttributeValues(values);

    // Code checking without prepared lists uses lists made for this read.
    const bool ownLists = CheckCodes && !FState.CodeListsPrepared;
    // The guard below frees only lists prepared here, on every exit including an exception, so
    // lists the caller prepared stay filled.
    if (ownLists)
        PrepareCodeList();
    struct ListsGuard
    {
        TQv_Document *document;
        bool own;
        ~ListsGuard()
        {
            if (own)
                document->FreeCodeList();
        }
    } guard{this, ownLists};

    while (taken && reader.nextChildElement()) {
        const TKindsNamed *kinds = KindsNamed(reader.name(), FState.DocumentType);
        // A tag is handled by the first container kind it names; a tag naming none gives -1 and
        // ends up in the error branch.
        const int kind = kinds && !kinds->Containers.empty() ? int(kinds->Containers.front()) : -1;
        TQV_ItemContainer *target = nullptr;
        switch (kind) {
        case cntChapters: case cntWorkerList: case cntMechanicList: case cntMachineList: case cntMaterialList:
        case cntResourceBulletin: case cntIndexAddOnTypes:
            target = TopContainer(TQv_Container(kind));
            break;
        case cntZoneList:
            // Zones are read only from a fresh file; an appended file's zones are skipped.
            target = AppendData ? nullptr : Zones();
            break;
        // These sections are recognised but not read.
        case cntMeasureUnits: case cntQvDocSignatures: case cntFactorGroups: case cntRelativeFactors:
            break;
        default:
            throw Exception(PriceBaseMessages::unknownTag(reader.nameText()));
        }
        if (target) {
            // Zones always check their items' codes; other tops check them only when CheckCodes is
            // set.
            target->SetCheckItemsCode(kind == cntZoneList || CheckCodes);
            target->SetName(reader.nameText());
            // CodeList gives null unless lists are prepared, so the container then records no
            // codes.
            target->ReadElement(reader, context, true, CodeList(TQv_Container(kind)), TreeOnly, SynchronizeFolders);
        } else {
            reader.skipElement();
        }
        // A stop request ends the read after the current top container, leaving what was read so
        // far.
        if (StopReading().load())
            break;
    }
}

void TQv_Document::ReadResourceBulletin(const QString &FileName)
{
    FState.XMLRowCount = 0;
    // A bulletin read always lays out the document anew for the file's type and fills only the
    // bulletin, so it can be undone.
    FState.DocumentTypeInitialized = false;
    ReadCheckedFile(FileName, true, {ResourceBulletin()}, false, [&](XmlReader &reader, ReadContext &context, int nodes) {
        if (!reader.nextChildElement() || !reader.hasAttribute("DocumentType"))
            throw Exception(PriceBaseMessages::fileNotRecognised(FileName));
        const QString type = reader.attribute("DocumentType");
        // Price and index files are rejected with their own message before the generic
        // unknown-type check.
        if (type == PriceListDescriptor().DocTypeGUID || type == IndexDescriptor().DocTypeGUID)
            throw Exception(PriceBaseMessages::incompatibleDocumentType());
        if (type != BaseDataDescriptor(bdtMachine).DocTypeGUID && type != LegacyBaseDataGUID())
            throw Exception(PriceBaseMessages::unknownXmlDocumentType(FileName));
        IdentifyType(TypeOfRoot(reader, FileName, false));
        FState.XMLRowCount = nodes;
        ReadRootAttributes(reader, context);
        const QString &bulletinName = ContainerName(cntResourceBulletin, FState.DocumentType);
        while (reader.nextChildElement()) {
            // Element names are compared as UTF-8 against the bulletin's container name; every
            // other child is skipped.
            if (QAnyStringView::equal(QUtf8StringView(reader.name().data(), qsizetype(reader.name().size())), bulletinName)) {
                ResourceBulletin()->SetCheckItemsCode(false);
                ResourceBulletin()->SetName(bulletinName);
                ResourceBulletin()->ReadElement(reader, context, true, CodeList(cntResourceBulletin), false, false);
            } else {
                reader.skipElement();
            }
            if (StopReading().load())
                break;
        }
    });
}

std::vector<std::pair<TQV_ItemContainer *, bool>> TQv_Document::WrittenTops(bool MakePrefixGroup) const
{
    // Sets the order of written tops; only materials and machines can be grouped by prefix.
    return {{IndexAddOnTypes(), false}, {Chapters(), false},           {Workers(), false},
            {Mechanics(), false},       {Materials(), MakePrefixGroup}, {Machines(), MakePrefixGroup}};
}

std::unique_ptr<XmlDocument> TQv_Document::WriteToXmlDocument(bool MakePrefixGroup, bool SaveEmpty,
                                                              const RegionalSettings &regional)
{
    // Base data gets a fresh GUID on every write, in all three write methods.
    if (FState.DocumentType == xdtBaseData)
        SetAttribute(BaseDocumentAttr::GUID, Variant(NewGUIDString()));
    auto xml = std::make_unique<XmlDocument>(XmlEncoding::Windows1251, Name().isEmpty() ? QStringLiteral("Document") : Name());
    const XmlNode root = xml->documentElement();
    WriteToNode(root, true, false, regional);
    // Zones and the bulletin are written unless only the structure is wanted, but they never count
    // as content.
    if (FState.DocumentType == xdtBaseData && !priceBaseSettings().WriteStructureOnly) {
        Zones()->WriteToNode(root, false, false, regional);
        ResourceBulletin()->WriteToNode(root, false, false, regional);
    }
    bool content = false;
    for (const auto &[container, prefixGroup] : WrittenTops(MakePrefixGroup)) {
        if (container->ItemsCount() == 0)
            continue;
        const XmlNode node = container->WriteToNode(root, true, prefixGroup, regional);
        // Content means at least one top wrote a node of its own that has children.
        if (!node.isNull() && node != root && node.hasChildNodes())
            content = true;
    }
    // With SaveEmpty off, a document without content yields null instead of a tree.
    if (!SaveEmpty && !content)
        return nullptr;
    return xml;
}

bool TQv_Document::StreamDocument(XmlStreamWriter &out, bool MakePrefixGroup, const RegionalSettings &regional)
{
    out.startElement(Name().isEmpty() ? QStringLiteral("Document") : Name());
    // A disabled document writes its element without attributes.
    if (Enabled())
        for (const TWrittenAttribute &attribute : WrittenAttributes(false, regional))
            out.attribute(AttributeNames()->utf8(attribute.Index), attribute.Text);
    if (FState.DocumentType == xdtBaseData && !priceBaseSettings().WriteStructureOnly) {
        Zones()->WriteToStream(out, false, false, regional);
        ResourceBulletin()->WriteToStream(out, false, false, regional);
    }
    bool content = false;
    for (const auto &[container, prefixGroup] : WrittenTops(MakePrefixGroup))
        if (container->ItemsCount() > 0 && container->StreamContainer(out, true, prefixGroup, regional))
            content = true;
    out.endElement();
    return content;
}

namespace {

// Thrown inside a streamed write to leave the file unwritten.
struct NothingToWrite
{
};

} // namespace

bool TQv_Document::WriteToXML(const QString &FileName, bool MakePrefixGroup, bool SaveEmpty, const RegionalSettings &regional)
{
    if (FState.DocumentType == xdtBaseData)
        SetAttribute(BaseDocumentAttr::GUID, Variant(NewGUIDString()));
    // Streamed: a large document is not built a second time as a DOM tree.
    try {
        XmlStreamWriter::writeFile(FileName, XmlEncoding::Windows1251, [&](XmlStreamWriter &out) {
            // Throwing from inside the callback aborts writeFile before it finishes.
            if (!StreamDocument(out, MakePrefixGroup, regional) && !SaveEmpty)
                throw NothingToWrite();
        });
    } catch (const NothingToWrite &) {
        // An unwritten file leaves XMLFileName unchanged.
        return false;
    }
    FState.XMLFileName = FileName;
    return true;
}

QByteArray TQv_Document::WriteToBytes(bool MakePrefixGroup, bool SaveEmpty, const RegionalSettings &regional)
{
    if (FState.DocumentType == xdtBaseData)
        SetAttribute(BaseDocumentAttr::GUID, Variant(NewGUIDString()));
    QByteArray bytes;
    XmlStreamWriter out(XmlEncoding::Windows1251, [&bytes](QByteArrayView piece) { bytes.append(piece); });
    const bool content = StreamDocument(out, MakePrefixGroup, regional);
    // Closes the open elements before the bytes are used.
    out.finish();
    // Without content and SaveEmpty, the bytes are discarded and an empty array is returned.
    return content || SaveEmpty ? bytes : QByteArray();
}

void TQv_Document::BreakElementNumbers()
{
    // Only the chapters' direct items are visited here; containers pass the call on to their own
    // items.
    for (int i = 0; i < Chapters()->ItemsCount(); ++i) {
        TQV_Item *item = Chapters()->GetItem(i);
        if (TQV_ItemContainer *container = item->asContainer())
            container->BreakElementNumbers();
        else if (TQv_Element *element = item->asElement())
            element->BreakNumber();
    }
}

void TQv_Document::GlueElementCaptions(bool DisabledChapters, bool SetTitleFormativeFalse)
{
    const auto contents = {Chapters(), Machines(), Materials(), Workers(), Mechanics()};
    for (TQV_ItemContainer *container : contents)
        container->GlueElementCaptions(DisabledChapters, SetTitleFormativeFalse, false);
    // Without DisabledChapters, the titles keep their values.
    if (!DisabledChapters)
        return;
    // The captions of titles glued into their elements now live in the elements: such a title keeps no
    // values of its own.
    for (TQV_ItemContainer *container : contents) {
        std::vector<TQV_ItemContainer *> below;
        container->EnumContainers(below, true);
        for (TQV_ItemContainer *title : below)
            if (!title->Enabled()) {
                // A default-constructed array of the title's own attribute count clears every
                // value. Re-enabling the title then brings it back into writes without those
                // values.
                title->SetAttributeValues(TVariantArray(std::size_t(title->AttributeCount())));
                title->SetEnabled(true);
            }
    }
}
