#pragma once

#include "TQV_Item.h"

// A small keyed row of a detail list: detail, factor, work, note or zone. Its values are stored as
// given, without the text normalisation of other items.
class TQv_Detail : public TQV_Item
{
public:
    // Named "Detail" (or aName), with the detail layout.
    TQv_Detail(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent);
    TQv_Detail(TQv_Document *aDocument, TQV_Item *aParent) : TQv_Detail(QString(), aDocument, aParent) {}
    TQvClass ClassKind() const override { return TQvClass::Detail; }

protected:
    std::unique_ptr<TQV_Item> MakeSameClass(TQv_Document *aDocument) const override;
};
