#pragma once

#include "NameTable.h"
#include "SharedConsts.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>
#include <string_view>
#include <vector>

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
struct EstimateElementKind
{
    EstimateElement Kind;
    QString Element;
    QByteArray ElementUtf8;
    TNames Attributes;
    TNames Options;
};

// The catalogue row of a kind.
const EstimateElementKind &estimateElementKind(EstimateElement kind);
// The catalogue row whose element name is name, or nullptr.
const EstimateElementKind *findEstimateElementKind(QStringView name);
// The same for a name in UTF-8, as a reader gives it.
const EstimateElementKind *findEstimateElementKind(std::string_view utf8);
// All rows, in the order of EstimateElement.
const std::vector<EstimateElementKind> &estimateCatalogue();
