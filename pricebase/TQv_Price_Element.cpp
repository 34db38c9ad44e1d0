/*
 * Builds a price-list line named for its document's type with the price-element attribute layout;
 * the copies it makes start without a parent.
 */
#include "TQv_Price_Element.h"

#include "PriceBaseLayouts.h"

TQv_Price_Element::TQv_Price_Element(TQv_Document *aDocument, TQV_Item *aParent) : TQV_Item(aDocument, aParent)
{
    SetName(ElementName(DocumentType()));
    InitAttributes(PriceBaseLayouts::PriceElement());
}

std::unique_ptr<TQV_Item> TQv_Price_Element::MakeSameClass(TQv_Document *aDocument) const
{
    return std::make_unique<TQv_Price_Element>(aDocument, nullptr);
}
