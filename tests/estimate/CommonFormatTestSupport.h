/*
 * Helpers for tests of conversions between price-base data documents and estimates. dataDocument
 * makes a typed base-data document, and addChapter, addElement and addOutlay then grow it under
 * any item container and return the new item so calls can be chained into a tree. textOf, numberOf
 * and positionsOf read a converted estimate back for assertions.
 */
#pragma once

// Small price-base data documents and estimates built in code, for the conversions between them.
#include "EstimateTestSupport.h"

#include "CommonUtils.h"
#include "QvClasses_v2.h"

#include <vector>

inline std::unique_ptr<TQv_Document> dataDocument(TQv_XMLBaseDocumentType base, int zones = 0)
{
    auto document = std::make_unique<TQv_Document>();
    document->SetBaseDataType(base);
    document->SetDocumentType(xdtBaseData);
    document->Zones()->SetContainerType(cntZoneList);
    // Zones get the names z1 … zN, and with zones=0 the zone list is typed as cntZoneList but left
    // empty.
    for (int z = 0; z < zones; ++z)
        document->Zones()->NewDetail(QStringLiteral("z%1").arg(z + 1));
    return document;
}

inline TQv_Chapter *addChapter(TQV_ItemContainer *parent, TQv_ChapterType type, const QString &caption, const QString &number = {})
{
    // The new item is owned by parent, and the returned pointer refers into it.
    auto *chapter = parent->AddItem(std::make_unique<TQv_Chapter>(parent->Document(), nullptr));
    chapter->SetChapterType(type);
    chapter->SetAttribute(ChapterAttr::Caption, Variant(caption));
    // The number and its NumberFormative flag are set together and only when a number is given, so
    // an unnumbered chapter carries neither.
    if (!number.isEmpty()) {
        chapter->SetAttribute(ChapterAttr::Number, Variant(number));
        chapter->SetAttribute(ChapterAttr::NumberFormative, Variant(u"Yes"));
    }
    return chapter;
}

inline TQv_Element *addElement(TQV_ItemContainer *parent, const QString &number, const QString &caption = QStringLiteral("Работа"))
{
    auto *element = parent->AddItem(std::make_unique<TQv_Element>(parent->Document(), nullptr));
    element->SetAttribute(BaseElementAttr::Number, Variant(number));
    element->SetAttribute(BaseElementAttr::Caption, Variant(caption));
    return element;
}

inline TQv_Outlay *addOutlay(TQv_Element *element, TQv_Container list, const QString &count, const QString &number)
{
    TQv_Document *document = element->Document();
    // The outlay is added to the element's internal container of the given kind. Its resource is
    // appended as an inner "Resource" element that carries only the number.
    auto *outlay = element->AddInternalContainer(list)->AddItem(std::make_unique<TQv_Outlay>(document, nullptr));
    outlay->SetCount(Variant(count));
    auto *resource = static_cast<TQv_Element *>(
        outlay->AppendInternalItem(std::make_unique<TQv_Element>(QStringLiteral("Resource"), document, nullptr)));
    resource->SetAttribute(BaseElementAttr::Number, Variant(number));
    return outlay;
}

inline QString textOf(const TXML_Estimate_Item *item, const QString &name)
{
    // Reads the attribute by name, so a test does not depend on attribute indexes.
    return VarToCleanStr(item->GetAttributeByName(name));
}

inline double numberOf(const TXML_Estimate_Item *item, int index)
{
    return VarToFloatDef(item->GetAttribute(index), -12345);
}

inline std::vector<TXML_Estimate_Position *> positionsOf(const TXML_Estimate_Document &estimate)
{
    std::vector<TXML_Estimate_Position *> positions;
    // Collects the positions under the estimate's chapters into a new vector, in the order
    // EnumPositions gives.
    estimate.Chapters()->EnumPositions(positions);
    return positions;
}
