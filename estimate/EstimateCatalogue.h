#pragma once

#include "SharedConsts.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// An immutable list of attribute or option names, shared by every item of a kind, with a first-match
// look-up by name. Names are matched exactly, case-sensitively.
class TEstimateNameTable
{
public:
    explicit TEstimateNameTable(TStringArray names);

    const TStringArray &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    // The name at index; index must lie within the table.
    const QString &name(int index) const { return m_names[index]; }
    // The name at index in UTF-8, as written into XML.
    const QByteArray &utf8(int index) const { return m_utf8[std::size_t(index)]; }
    // The index of the first entry equal to name, or -1.
    int indexOf(const QString &name) const;
    // Whether the entry at index is exactly "Options" (composed from the flags when unassigned).
    bool isOptions(int index) const { return m_isOptions[std::size_t(index)]; }
    // The indexes of the entries named exactly "Options", ascending.
    const std::vector<int> &optionsIndexes() const { return m_optionsIndexes; }
    // Whether some name occurs more than once (reading then looks each index up on its own).
    bool hasDuplicates() const { return m_hasDuplicates; }
    // The first entry that is not a valid XML name, or -1 when all are.
    int firstInvalidXmlName() const { return m_firstInvalid; }

private:
    TStringArray m_names;
    std::vector<QByteArray> m_utf8;
    std::vector<bool> m_isOptions;
    std::vector<int> m_optionsIndexes;
    QHash<QString, int> m_index;
    bool m_hasDuplicates = false;
    int m_firstInvalid = -1;
};

// Shared handle to a name table; null stands for "no names".
using TEstimateNames = std::shared_ptr<const TEstimateNameTable>;

// A name table from the first highIndex + 1 names of names (all of them for -1); null when empty.
TEstimateNames makeEstimateNames(const TStringArray &names, int highIndex = -1);

// Whether text is a valid XML element or attribute name (letters, digits, "_", "-", ".", ":";
// not starting with a digit, "-" or ".").
bool isValidXmlName(QStringView text);

// Every element kind of an estimate document, one per element name of the catalogue.
enum class EstimateElement {
    Document,
    Parameters,
    Indexes,
    CommonIndexA, CommonIndexB,
    RegionalK, TerZoneK,
    VidRab_Catalog, VidRab_Group,
    Vids_Rab,
    WinterCatalog,
    Chapter, Header,
    AddZatrGlava,
    Variables,
    IndexAddOnTypes, IndexesPos, IndexesRes, Koefficients, Chapters, AddZatrats, OsInfo, Signs,
    Resources, Implementation, WorksList, IndexesAddOns,
    Position,
    Tzr, Tzm, Mch, Mat,
    PriceBase, PriceCurr, PriceWSP,
    K,
    Index,
    WinterK, CommonWinterK,
    AddOn,
    Item,
    Works,
    CustomNPBase, CustomNPCurr,
    CommonNK, CommonPK,
    MtsnNPZpm,
    Vid_Rab,
    Sign,
    AddZatr,
};

// One row of the catalogue: element name, attribute names in index order (also the order in which
// they are written), option names in flag order. Attributes or Options are null when the kind has none.
struct TEstimateElementKind
{
    EstimateElement Kind;
    QString Element;
    QByteArray ElementUtf8;
    TEstimateNames Attributes;
    TEstimateNames Options;
};

// The catalogue row of a kind.
const TEstimateElementKind &estimateElementKind(EstimateElement kind);
// The catalogue row whose element name is name, or nullptr.
const TEstimateElementKind *findEstimateElementKind(QStringView name);
// All rows, in the order of EstimateElement.
const std::vector<TEstimateElementKind> &estimateCatalogue();
