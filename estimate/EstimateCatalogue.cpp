/*
 * Builds, once and on first use, a table of every estimate element kind: its element name in
 * UTF-16 and UTF-8 and its attribute and option name lists. The table serves lookups by kind or by
 * name. buildCatalogue fills the rows in enumeration order, so estimateElementKind can index the
 * vector by the enum value. catalogueIndex then maps each row's UTF-8 name to its row number. The
 * UTF-16 lookup narrows the name to ASCII and goes through that same index. Both tables are
 * function-local statics, and the index calls estimateCatalogue while it is built, so the
 * catalogue always exists first.
 */
#include "EstimateCatalogue.h"

#include <deque>
#include <initializer_list>
#include <string>

namespace {

using Names = std::initializer_list<const char16_t *>;

// Wraps makeNames so that each list below is written as a braced list of literals; the order of
// the literals is the index order of the names.
TNames table(Names names)
{
    return makeNames(names);
}

// Called only from estimateCatalogue's static initialiser, so the rows and the static name storage
// below are made exactly once.
std::vector<EstimateElementKind> buildCatalogue()
{
    using E = EstimateElement;
    // Each list is built once and shared by every row that names it: k serves RegionalK, TerZoneK
    // and K, and position serves Position and the four resource kinds Tzr, Tzm, Mch and Mat.
    const TNames document = table({u"Generator", u"DocumentType", u"LastModifiedDate", u"Comment"});
    const TNames parameters = table({u"Options", u"BasePrices", u"BaseCalcVrs", u"BlockRoundMode", u"TempZone",
                                             u"MatRoundMode", u"pdMatDigits", u"pdFirstItogItem", u"pdItogExpandTo"});
    const TNames parameterOptions = table({u"AddZatr", u"SeparateFot", u"AutoIndexes", u"AutoIndexUseCode",
                                                   u"MtsnMode", u"Mtsn1998", u"NaklByIndex", u"PlanByIndex",
                                                   u"WintByIndex", u"CustNPZpm"});
    const TNames indexes = table({u"IndexesMode", u"IndexesLinkMode"});
    const TNames commonIndex = table({u"Options", u"Caption", u"Formula"});
    const TNames k = table({u"Caption", u"Options", u"Value_PZ", u"Value_OZ", u"Value_EM", u"Value_ZM",
                                    u"Value_MT", u"Level", u"AllChapters", u"ChaptersLinks", u"AllVidRabs",
                                    u"VrGroupsLinks", u"VrsLinks", u"Value"});
    const TNames kOptions = table({u"Base", u"Curr", u"OzpTz", u"ZpmTz", u"PzAll", u"EmAll", u"MatQty", u"Percent"});
    const TNames captionId = table({u"Caption", u"ID"});
    const TNames vidsRab = table({u"Type"});
    const TNames winterCatalog = table({u"Options", u"WinterMode", u"WinterLinkMode"});
    const TNames chapter = table({u"Caption", u"SysID"});
    const TNames addZatrGlava = table({u"Glava"});
    const TNames variables = table({u"Caption", u"Identifier", u"Value"});
    // The order here is the order of PositionAttr in EstimateKinds.h (Caption is 0, Vr2001 is 11,
    // WinterK is 24), so these names and those index constants must change together.
    const TNames position = table({u"Caption", u"Number", u"Code", u"Units", u"Quantity", u"Comment",
                                           u"PriceLevel", u"IndexCode", u"Index8401Code", u"Options", u"Vr1984",
                                           u"Vr2001", u"NKB", u"PNB", u"NKI", u"PKI", u"NKR", u"PKR", u"Performer",
                                           u"PriceBase", u"PriceCurr", u"Attribs", u"WorkClass", u"Mass", u"WinterK"});
    // Flag order matches PositionOption, so Inactive is flag 4 and Replaced is flag 9.
    const TNames positionOptions = table({u"CustNaclBase", u"CustNaclCurr", u"OnlyPosNk", u"OnlyPosPk",
                                                  u"Inactive", u"NotCount", u"Project", u"Deleted", u"Added",
                                                  u"Replaced"});
    // Matches PriceAttr: Value is 0, PZ 1 and so on up to MT 5.
    const TNames price = table({u"Value", u"PZ", u"OZ", u"EM", u"ZM", u"MT"});
    const TNames index = table({u"Code", u"Caption", u"PZ", u"OZ", u"EM", u"ZM", u"MT", u"Options"});
    const TNames addOn = table({u"PZ", u"OZ", u"EM", u"ZM", u"MT", u"Type"});
    const TNames implementationItem = table({u"Year", u"Month", u"Quantity"});
    const TNames works = table({u"Caption"});
    const TNames customNP = table({u"Nacl", u"NaclMask", u"Plan", u"PlanMask"});
    const TNames commonK = table({u"ActiveItems", u"CommonK"});
    const TNames mtsn = table({u"NB", u"PB", u"NC", u"PC"});
    const TNames vidRab = table({u"ID", u"Caption", u"Nacl", u"NaclMask", u"Plan", u"PlanMask", u"OsColumn"});
    const TNames sign = table({u"Caption"});
    const TNames addZatr = table({u"Caption", u"Value", u"Options", u"Level", u"Formula"});
    const TNames addZatrOptions = table({u"Percent", u"InSmr", u"Inactive"});

    // One literal row per kind; a nullptr attributes or options list marks a kind without them, as
    // for the pure containers from IndexAddOnTypes to IndexesAddOns.
    struct Row { E kind; const char16_t *element; TNames attributes; TNames options; };
    const Row rows[] = {
        {E::Document, u"Document", document, nullptr},
        {E::Parameters, u"Parameters", parameters, parameterOptions},
        {E::Indexes, u"Indexes", indexes, nullptr},
        {E::CommonIndexA, u"CommonIndexA", commonIndex, nullptr},
        {E::CommonIndexB, u"CommonIndexB", commonIndex, nullptr},
        {E::RegionalK, u"RegionalK", k, nullptr},
        {E::TerZoneK, u"TerZoneK", k, nullptr},
        {E::VidRab_Catalog, u"VidRab_Catalog", captionId, nullptr},
        {E::VidRab_Group, u"VidRab_Group", captionId, nullptr},
        {E::Vids_Rab, u"Vids_Rab", vidsRab, nullptr},
        {E::WinterCatalog, u"WinterCatalog", winterCatalog, nullptr},
        {E::Chapter, u"Chapter", chapter, nullptr},
        {E::Header, u"Header", chapter, nullptr},
        {E::AddZatrGlava, u"AddZatrGlava", addZatrGlava, nullptr},
        {E::Variables, u"Variables", variables, nullptr},
        {E::IndexAddOnTypes, u"IndexAddOnTypes", nullptr, nullptr},
        {E::IndexesPos, u"IndexesPos", nullptr, nullptr},
        {E::IndexesRes, u"IndexesRes", nullptr, nullptr},
        {E::Koefficients, u"Koefficients", nullptr, nullptr},
        {E::Chapters, u"Chapters", nullptr, nullptr},
        {E::AddZatrats, u"AddZatrats", nullptr, nullptr},
        {E::OsInfo, u"OsInfo", nullptr, nullptr},
        {E::Signs, u"Signs", nullptr, nullptr},
        {E::Resources, u"Resources", nullptr, nullptr},
        {E::Implementation, u"Implementation", nullptr, nullptr},
        {E::WorksList, u"WorksList", nullptr, nullptr},
        {E::IndexesAddOns, u"IndexesAddOns", nullptr, nullptr},
        {E::Position, u"Position", position, positionOptions},
        {E::Tzr, u"Tzr", position, positionOptions},
        {E::Tzm, u"Tzm", position, positionOptions},
        {E::Mch, u"Mch", position, positionOptions},
        {E::Mat, u"Mat", position, positionOptions},
        {E::PriceBase, u"PriceBase", price, nullptr},
        {E::PriceCurr, u"PriceCurr", price, nullptr},
        {E::PriceWSP, u"PriceWSP", price, nullptr},
        {E::K, u"K", k, kOptions},
        {E::Index, u"Index", index, nullptr},
        {E::WinterK, u"WinterK", index, nullptr},
        {E::CommonWinterK, u"CommonWinterK", index, nullptr},
        {E::AddOn, u"AddOn", addOn, nullptr},
        {E::Item, u"Item", implementationItem, nullptr},
        {E::Works, u"Works", works, nullptr},
        {E::CustomNPBase, u"CustomNPBase", customNP, nullptr},
        {E::CustomNPCurr, u"CustomNPCurr", customNP, nullptr},
        {E::CommonNK, u"CommonNK", commonK, nullptr},
        {E::CommonPK, u"CommonPK", commonK, nullptr},
        {E::MtsnNPZpm, u"MtsnNPZpm", mtsn, nullptr},
        {E::Vid_Rab, u"Vid_Rab", vidRab, nullptr},
        {E::Sign, u"Sign", sign, nullptr},
        {E::AddZatr, u"AddZatr", addZatr, addZatrOptions},
    };
    // Every item copies its row's names. As raw data they are copied without touching a reference
    // count, which the thread writing the items would otherwise contend for with the one making them.
    static std::deque<QByteArray> utf8Names; // the bytes the rows' UTF-8 names show, never moved
    std::vector<EstimateElementKind> result;
    for (const Row &row : rows) {
        // Rows must be listed in EstimateElement order: row n has kind value n, which
        // estimateElementKind relies on when it indexes by the enum.
        Q_ASSERT(int(row.kind) == int(result.size()));
        // The literal has static storage, so the QString can refer to it in place instead of
        // copying it.
        const QString element = QString::fromRawData(reinterpret_cast<const QChar *>(row.element),
                                                     std::char_traits<char16_t>::length(row.element));
        // A deque keeps earlier elements in place when it grows, so the raw pointers taken from
        // previous rows stay valid.
        const QByteArray &utf8 = utf8Names.emplace_back(element.toUtf8());
        // ElementUtf8 refers to the deque's bytes, which outlive every catalogue row because both
        // are statics.
        result.push_back({row.kind, element, QByteArray::fromRawData(utf8.constData(), utf8.size()), row.attributes,
                          row.options});
    }
    return result;
}

// Element names are ASCII and short: a name looked up as UTF-16 is narrowed into a buffer of this size.
constexpr qsizetype kLongestElementName = 32;

// Built once, on the first name lookup. Each name maps to its row number, which is also its
// EstimateElement value.
const Utf8NameIndex &catalogueIndex()
{
    static const Utf8NameIndex index = [] {
        Utf8NameIndex h;
        const auto &rows = estimateCatalogue();
        for (int i = 0; i < int(rows.size()); ++i) {
            const QByteArray &name = rows[std::size_t(i)].ElementUtf8;
            // Guarantees that every name fits the narrowing buffer of the UTF-16 lookup. Without
            // it, a longer name could never be found through that overload.
            Q_ASSERT(name.size() <= kLongestElementName);
            h.add(std::string_view(name.constData(), std::size_t(name.size())), i);
        }
        return h;
    }();
    return index;
}

} // namespace

// The vector is constructed on the first call and is never changed afterwards, so the returned
// reference stays valid for the life of the program.
const std::vector<EstimateElementKind> &estimateCatalogue()
{
    static const std::vector<EstimateElementKind> rows = buildCatalogue();
    return rows;
}

// Indexes directly by the enum value; valid only because of the row-order assertion in
// buildCatalogue.
const EstimateElementKind &estimateElementKind(EstimateElement kind)
{
    return estimateCatalogue()[std::size_t(kind)];
}

const EstimateElementKind *findEstimateElementKind(std::string_view utf8)
{
    const int row = catalogueIndex().find(utf8);
    // find answers a negative number for an unknown name, which becomes nullptr here.
    return row < 0 ? nullptr : &estimateCatalogue()[std::size_t(row)];
}

const EstimateElementKind *findEstimateElementKind(QStringView name)
{
    // A name longer than every catalogue name cannot match, so it is rejected before it is copied
    // into the fixed buffer.
    if (name.size() > kLongestElementName)
        return nullptr;
    char ascii[kLongestElementName];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // All catalogue names are ASCII, so any character at or above 0x80 already rules out a
        // match. For example, "Position" narrows to 8 bytes, while a name with one Cyrillic letter
        // returns nullptr here.
        if (c >= 0x80)
            return nullptr;
        ascii[i] = char(c);
    }
    // The buffer has no terminator, so the view carries the explicit length.
    return findEstimateElementKind(std::string_view(ascii, std::size_t(name.size())));
}
