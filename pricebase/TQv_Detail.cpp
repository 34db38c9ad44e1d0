/*
 * Creates the detail item: named "Detail" unless given a name, laid out by the detail layout.
 */
#include "TQv_Detail.h"

#include "PriceBaseLayouts.h"

TQv_Detail::TQv_Detail(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent)
    : TQV_Item(aName.isEmpty() ? QStringLiteral("Detail") : aName, aDocument, aParent)
{
    InitAttributes(PriceBaseLayouts::Detail());
}

std::unique_ptr<TQV_Item> TQv_Detail::MakeSameClass(TQv_Document *aDocument) const
{
    return std::make_unique<TQv_Detail>(aDocument, nullptr);
}
