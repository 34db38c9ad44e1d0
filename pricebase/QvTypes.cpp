/*
 * Maps the kind enums to their XML and command-line names and back, and provides the fixed
 * document-type descriptors. Each table is a function-local static built on first call and indexed
 * directly by enum value, so each table's order must match its enum's order. KindsNamed inverts
 * the per-document-type name tables into a lookup keyed by the first byte, used while reading
 * elements.
 */
#include "QvTypes.h"

#include <QByteArray>
#include <array>
#include <utility>

namespace {

// QString::fromRawData does not copy, so the texts must outlive the strings; every call here
// passes string literals, which have static storage.
template <std::size_t N>
std::array<QString, N> strings(const char16_t *const (&texts)[N])
{
    std::array<QString, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = QString::fromRawData(reinterpret_cast<const QChar *>(texts[i]),
                                         qsizetype(std::char_traits<char16_t>::length(texts[i])));
    return result;
}

} // namespace

const QString &CostName(TQv_Cost kind)
{
    // Listed in TQv_Cost order, so index 6 (cstTZM) gives "TZM"; kind must be below kCostCount.
    static const auto names = strings<kCostCount>({u"PZ", u"OZ", u"EM", u"ZM", u"MT", u"TZ", u"TZM", u"Price", u"PriceCE",
                                                   u"PriceCT", u"PriceBE", u"PriceBT", u"WorkClass", u"WSP"});
    return names[kind];
}

bool CostIsRounded(TQv_Cost kind)
{
    // cstTZ, cstTZM, cstWorkClass and cstWSP are left unrounded; the other ten kinds are rounded.
    return kind != cstTZ && kind != cstTZM && kind != cstWorkClass && kind != cstWSP;
}

const QString &PropertyName(TQv_Item_Property kind)
{
    static const auto names = strings<kPropertyCount>({u"Mass", u"Variable"});
    return names[kind];
}

const QString &ContainerName(TQv_Container kind, TQv_XMLDocumentType type)
{
    // One row per TQv_XMLDocumentType in enum order, one column per container kind; an empty
    // string means the kind has no element in that type, e.g. cntFactorList in price lists. Kinds
    // may share a name, like cntChapter and cntChapters as "Folder" in price lists, which is why
    // KindsNamed keeps a list of kinds per name.
    static const std::array<std::array<QString, kContainerKindCount>, kDocumentTypeCount> names = {
        strings<kContainerKindCount>({u"Folder", u"Folder", u"Workers", u"Mechanics", u"Machines", u"Materials", u"", u"",
                                      u"", u"", u"", u"", u"", u"", u"QvDocSignatures", u"FactorGroups",
                                      u"RelativeFactors"}),
        strings<kContainerKindCount>({u"Folder", u"Indexes", u"WorkerList", u"MachinistList", u"MachineList", u"Indexes",
                                      u"FactorList", u"WorksList", u"NoteList", u"Zones", u"ResourceBulletin",
                                      u"IndexAddOnTypes", u"IndexesAddOns", u"", u"QvDocSignatures", u"FactorGroups",
                                      u"RelativeFactors"}),
        strings<kContainerKindCount>({u"Chapter", u"Chapters", u"WorkerList", u"MachinistList", u"MachineList",
                                      u"MaterialList", u"FactorList", u"WorksList", u"NoteList", u"Zones",
                                      u"ResourceBulletin", u"IndexAddOnTypes", u"IndexAddOns", u"MeasureUnits",
                                      u"QvDocSignatures", u"FactorGroups", u"RelativeFactors"}),
    };
    return names[type][kind];
}

const TKindsNamed *KindsNamed(std::string_view name, TQv_XMLDocumentType type)
{
    // By first byte, then the few names that share it: cheaper than hashing every element's name.
    using Bucket = std::vector<std::pair<QByteArray, TKindsNamed>>;
    // For each document type, 128 buckets of name-and-kinds pairs; entry finds or appends the pair
    // for a name, so a cost, property and container named alike merge into one TKindsNamed.
    static const auto tables = [] {
        std::array<std::array<Bucket, 128>, kDocumentTypeCount> result;
        for (int t = 0; t < kDocumentTypeCount; ++t) {
            auto &table = result[std::size_t(t)];
            const auto entry = [&table](const QString &text) -> TKindsNamed & {
                const QByteArray utf8 = text.toUtf8();
                // Only non-empty ASCII names reach entry, so the first byte is below 128 and the
                // mask never changes it.
                Bucket &bucket = table[std::uint8_t(utf8[0]) & 0x7F];
                for (auto &[n, kinds] : bucket)
                    if (n == utf8)
                        return kinds;
                bucket.emplace_back(utf8, TKindsNamed());
                return bucket.back().second;
            };
            for (int c = 0; c < kCostCount; ++c)
                entry(CostName(TQv_Cost(c))).Cost = c;
            for (int p = 0; p < kPropertyCount; ++p)
                entry(PropertyName(TQv_Item_Property(p))).Property = p;
            // Empty names are skipped, so a kind with no element in a type is never found there;
            // appending in enum order keeps Containers in kind order.
            for (int k = 0; k < kContainerKindCount; ++k)
                if (const QString &n = ContainerName(TQv_Container(k), TQv_XMLDocumentType(t)); !n.isEmpty())
                    entry(n).Containers.push_back(TQv_Container(k));
        }
        return result;
    }();
    // The tables hold only ASCII names, so an empty name or a leading byte of 0x80 or above cannot
    // match; the check also keeps the bucket index below 128.
    if (name.empty() || std::uint8_t(name[0]) >= 0x80)
        return nullptr;
    // Compares the UTF-8 bytes exactly, without case folding; "Folder" in a price list yields
    // {cntChapter, cntChapters}.
    for (const auto &[n, kinds] : tables[type][std::uint8_t(name[0])])
        if (std::string_view(n.constData(), std::size_t(n.size())) == name)
            return &kinds;
    return nullptr;
}

// Enum names without "cnt", independent of document type and differing from element names, e.g.
// "MechanicList" where index documents use "MachinistList".
static const std::array<QString, kContainerKindCount> &kindNames()
{
    static const auto names = strings<kContainerKindCount>(
        {u"Chapter", u"Chapters", u"WorkerList", u"MechanicList", u"MachineList", u"MaterialList", u"FactorList",
         u"WorksList", u"NoteList", u"ZoneList", u"ResourceBulletin", u"IndexAddOnTypes", u"IndexAddOns",
         u"MeasureUnits", u"QvDocSignatures", u"FactorGroups", u"RelativeFactors"});
    return names;
}

QString ContainerKindName(TQv_Container kind)
{
    return kindNames()[kind];
}

bool ContainerKindByName(const QString &name, TQv_Container &kind)
{
    // Linear, case-sensitive search over the 17 names; kind is left unchanged when nothing
    // matches.
    for (int k = 0; k < kContainerKindCount; ++k) {
        if (kindNames()[std::size_t(k)] == name) {
            kind = TQv_Container(k);
            return true;
        }
    }
    return false;
}

const QString &ElementName(TQv_XMLDocumentType type)
{
    static const auto names = strings<kDocumentTypeCount>({u"Elem", u"Index", u"Row"});
    return names[type];
}

const TDocTypeDescriptor &PriceListDescriptor()
{
    // Price lists and index documents have no name or prefix; the base-data field is filled with
    // bdtMachine.
    static const TDocTypeDescriptor d{QString(), QString(), QStringLiteral("{2B0470FD-477C-4359-9F34-EEBE36B7D348}"),
                                      xdtQvPrice, bdtMachine};
    return d;
}

const TDocTypeDescriptor &IndexDescriptor()
{
    static const TDocTypeDescriptor d{QString(), QString(), QStringLiteral("{2B0470FD-477C-4359-9F34-EEBE36B7D347}"),
                                      xdtIndex, bdtMachine};
    return d;
}

const TDocTypeDescriptor &BaseDataDescriptor(TQv_XMLBaseDocumentType type)
{
    static const QString guid = QStringLiteral("{F8DBBC3C-E193-4E5A-B899-950F89F2C986}");
    // Listed in TQv_XMLBaseDocumentType order and indexed by type; all seven kinds share one GUID
    // and differ in Name, Prefix and BaseDataType, with Rows, WorkerScale and Cargo having no
    // prefix.
    static const std::array<TDocTypeDescriptor, kBaseDataTypeCount> descriptors = {{
        {QStringLiteral("Machines"), QStringLiteral("СЦЭМ"), guid, xdtBaseData, bdtMachine},
        {QStringLiteral("Materials"), QStringLiteral("СЦМ"), guid, xdtBaseData, bdtMaterial},
        {QStringLiteral("ERs"), QStringLiteral("ТЕР"), guid, xdtBaseData, bdtERs},
        {QStringLiteral("Rows"), QString(), guid, xdtBaseData, bdtRows},
        {QStringLiteral("ESNs"), QStringLiteral("ЭСН"), guid, xdtBaseData, bdtESNs},
        {QStringLiteral("WorkerScale"), QString(), guid, xdtBaseData, bdtWorkerScale},
        {QStringLiteral("Cargo"), QString(), guid, xdtBaseData, bdtCargo},
    }};
    return descriptors[type];
}

QString LegacyBaseDataGUID()
{
    return QStringLiteral("{2B0470FD-477C-4359-9F34-EEBE36B7D341}");
}
