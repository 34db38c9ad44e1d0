#pragma once

#include "TXML_Estimate_Container.h"

// Add-on kinds of an index entry.
enum class TQv_EstIndexAddOn_Type { ZU, NR, SP };

// The type name ("ZU", "NR", "SP") of an add-on kind.
const QString &IndexAddOnTypeName(TQv_EstIndexAddOn_Type type);

// An index entry ("Index") whose add-ons live in its "IndexesAddOns" list.
class TXML_Estimate_Index : public TXML_Estimate_Container
{
public:
    using TXML_Estimate_Container::TXML_Estimate_Container;

    // The "AddOn" whose "Type" (index 5) equals the type's name; when missing and AddItem is set, a new
    // one with that "Type", otherwise null. The "IndexesAddOns" list is made when missing, even for a
    // look-up. Throws "Индекс за пределами диапазона" when the list holds an item with fewer than
    // 6 attributes.
    TXML_Estimate_Item *AddOns(TQv_EstIndexAddOn_Type AddOnType, bool AddItem);
};
