#pragma once

#include "TQV_Item.h"

// A price-list line: named by document type, always with the price-list layout.
class TQv_Price_Element : public TQV_Item
{
public:
    TQv_Price_Element(TQv_Document *aDocument, TQV_Item *aParent);
    TQvClass ClassKind() const override { return TQvClass::PriceElement; }

protected:
    std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const override;
};
