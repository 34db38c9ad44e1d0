#pragma once

#include <QString>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

// Kinds of internal cost items; the XML name of each is CostName().
enum TQv_Cost : std::uint8_t {
    cstPZ, cstOZ, cstEM, cstZM, cstMT, cstTZ, cstTZM,
    cstPrice, cstPriceCE, cstPriceCT, cstPriceBE, cstPriceBT,
    cstWorkClass, cstWSP,
};
constexpr int kCostCount = cstWSP + 1;

// Kinds of internal property items.
enum TQv_Item_Property : std::uint8_t { ipMass, ipVariable };
constexpr int kPropertyCount = ipVariable + 1;

// Kinds of containers; each has an element name per document type (ContainerName()).
enum TQv_Container : std::uint8_t {
    cntChapter, cntChapters, cntWorkerList, cntMechanicList, cntMachineList, cntMaterialList,
    cntFactorList, cntWorksList, cntNoteList, cntZoneList, cntResourceBulletin,
    cntIndexAddOnTypes, cntIndexAddOns, cntMeasureUnits, cntQvDocSignatures, cntFactorGroups,
    cntRelativeFactors,
};
constexpr int kContainerKindCount = cntRelativeFactors + 1;

// A set of container kinds.
class TQv_Container_Set
{
public:
    TQv_Container_Set() = default;
    TQv_Container_Set(std::initializer_list<TQv_Container> kinds) { for (TQv_Container k : kinds) include(k); }
    bool contains(TQv_Container kind) const { return m_bits.test(kind); }
    TQv_Container_Set &include(TQv_Container kind) { m_bits.set(kind); return *this; }
    TQv_Container_Set &exclude(TQv_Container kind) { m_bits.reset(kind); return *this; }
    bool isEmpty() const { return m_bits.none(); }
    bool operator==(const TQv_Container_Set &other) const { return m_bits == other.m_bits; }

private:
    std::bitset<kContainerKindCount> m_bits;
};
using TQv_ExcludeRead_Set = TQv_Container_Set;

// Price list, index document, price-base data.
enum TQv_XMLDocumentType : std::uint8_t { xdtQvPrice, xdtIndex, xdtBaseData };
constexpr int kDocumentTypeCount = xdtBaseData + 1;

// The kinds of price-base data documents.
enum TQv_XMLBaseDocumentType : std::uint8_t {
    bdtMachine, bdtMaterial, bdtERs, bdtRows, bdtESNs, bdtWorkerScale, bdtCargo,
};
constexpr int kBaseDataTypeCount = bdtCargo + 1;

enum TQv_ChapterType : std::uint8_t { ctChapter, ctSubChapter, ctTable, ctSharedTitle };
enum TNormBaseMember : std::uint8_t { nbnBook, nbnSection, nbnDepartment, nbnPath, nbnTable, nbnNumber };
enum TQv_Element_Kind : std::uint8_t { ekUnknow, ekWorker, ekMachinist, ekMachine, ekMaterial };

enum TQv_Outlay_Option_New : std::uint8_t {
    ovProject, ovReturn, ovNotCount, ovJunk, ovLookTech, ovComment, ovCountInPlace, ovCountInPos,
    ovExcludeFromQty, ovReserved2, ovReserved3, ovReserved4, ovReserved5,
};
constexpr int kOutlayOptionCount = ovReserved5 + 1;
using TQvOutlayOptions = std::bitset<kOutlayOptionCount>;

// The XML name of a cost kind ("PZ" ... "WSP").
const QString &CostName(TQv_Cost kind);
// Whether AddInternalCost rounds values of the kind to 2 decimals.
bool CostIsRounded(TQv_Cost kind);
// The XML name of a property kind ("Mass", "Variable").
const QString &PropertyName(TQv_Item_Property kind);
// The element name of a container kind in a document type; empty when the kind has none there.
const QString &ContainerName(TQv_Container kind, TQv_XMLDocumentType type);
// The container kind's name without "cnt" ("Chapters", "WorkerList", ...), as the command line names it.
QString ContainerKindName(TQv_Container kind);
// The kind whose name without "cnt" equals name; false when none.
bool ContainerKindByName(const QString &name, TQv_Container &kind);
// The element name of elements in a document type ("Elem", "Index", "Row").
const QString &ElementName(TQv_XMLDocumentType type);

// What an element name stands for in a document type: the cost, property and container kinds named
// so (containers in kind order, -1 for no cost or property).
struct TKindsNamed
{
    int Cost = -1;
    int Property = -1;
    std::vector<TQv_Container> Containers;
};
// The kinds named name (UTF-8) in a document type; null when it names none. Asked for every element
// read, so the name is compared as it is, without converting it.
const TKindsNamed *KindsNamed(std::string_view name, TQv_XMLDocumentType type);

// A document kind: type name, number prefix, document-type GUID.
struct TDocTypeDescriptor
{
    QString Name;
    QString Prefix;
    QString DocTypeGUID;
    TQv_XMLDocumentType DocumentType;
    TQv_XMLBaseDocumentType BaseDataType;
};
const TDocTypeDescriptor &PriceListDescriptor();
const TDocTypeDescriptor &IndexDescriptor();
const TDocTypeDescriptor &BaseDataDescriptor(TQv_XMLBaseDocumentType type);
// A document type GUID read as price-base data, never written.
QString LegacyBaseDataGUID();
