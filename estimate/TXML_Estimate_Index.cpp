/*
 * Turns an add-on kind into its type name through a table that follows the enum's order, and finds
 * or makes an index entry's add-on by comparing that name with attribute 5 of each item in the
 * entry's add-on list.
 */
#include "TXML_Estimate_Index.h"

namespace {

const QString kTypeNames[] = {QStringLiteral("ZU"), QStringLiteral("NR"), QStringLiteral("SP")};
constexpr int kTypeIndex = 5;

} // namespace

const QString &IndexAddOnTypeName(TQv_EstIndexAddOn_Type type)
{
    return kTypeNames[int(type)];
}

TXML_Estimate_Item *TXML_Estimate_Index::AddOns(TQv_EstIndexAddOn_Type AddOnType, bool AddItem)
{
    TXML_Estimate_Container *list = Containers(ecIndexesAddOns, true);
    const QString &typeName = IndexAddOnTypeName(AddOnType);
    for (int i = 0; i < list->ItemCount(); ++i) {
        TXML_Estimate_Item *item = list->GetItem(i);
        const Variant type = item->GetAttribute(kTypeIndex);
        // Only a text value can match, so an unset or numeric "Type" never does.
        if (type.isText() && type.asText() == typeName)
            return item;
    }
    if (!AddItem)
        return nullptr;
    auto addOn = MakeItem(EstimateElement::AddOn);
    addOn->SetAttribute(kTypeIndex, Variant(typeName));
    TXML_Estimate_Item *raw = addOn.get();
    list->Add(std::move(addOn));
    return raw;
}
