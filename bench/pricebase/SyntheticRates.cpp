/*
 * Builds in memory a price-base data document of generated rates, with a zone list and then rows
 * placed under chapters and tables by their index alone. The same arguments therefore always give
 * the same document. Each row gets a caption, number, units, work class and comment, plus 3 to 6
 * costs. Even rows also get worker and material lists of outlays, each outlay holding one resource
 * element. A chapter or table is opened on the row that starts it, so table always belongs to the
 * latest chapter.
 */
#include "SyntheticRates.h"

std::unique_ptr<TQv_Document> buildSyntheticRates(int rows, int zones)
{
    auto document = std::make_unique<TQv_Document>();
    document->SetBaseDataType(bdtERs);
    document->SetDocumentType(xdtBaseData);
    document->SetAttribute(BaseDocumentAttr::Number, Variant(u"01"));
    document->SetAttribute(BaseDocumentAttr::Title, Variant(u"Сборник 1. Земляные работы"));
    document->Zones()->SetContainerType(cntZoneList);
    for (int z = 0; z < zones; ++z)
        document->Zones()->NewDetail(QStringLiteral("Зона %1").arg(z + 1));
    // Both are null only until row 0 opens a chapter and a table; with rows of 0 the document
    // holds just its attributes and zones.
    TQv_Chapter *chapter = nullptr;
    TQv_Chapter *table = nullptr;
    const TQv_Cost costs[] = {cstPZ, cstOZ, cstEM, cstZM, cstMT, cstTZ};
    for (int i = 0; i < rows; ++i) {
        if (i % 1000 == 0) {
            chapter = document->Chapters()->AddItem(std::make_unique<TQv_Chapter>(document.get(), nullptr));
            chapter->SetAttribute(ChapterAttr::Caption, Variant(QStringLiteral("Раздел %1. Разработка грунта").arg(i / 1000 + 1)));
            chapter->SetAttribute(ChapterAttr::Number, Variant(QString::number(i / 1000 + 1)));
            chapter->SetAttribute(ChapterAttr::NumberFormative, Variant(u"Yes"));
        }
        if (i % 100 == 0) {
            table = chapter->AddItem(std::make_unique<TQv_Chapter>(document.get(), nullptr));
            table->SetChapterType(ctTable);
            table->SetAttribute(ChapterAttr::Caption,
                                Variant(QStringLiteral("Таблица %1. Разработка грунта экскаваторами с ковшом вместимостью").arg(i / 100 + 1)));
            // Table numbers restart in each chapter. Row 2350 lies in the table opened at row
            // 2300, numbered 23 % 10 + 1 = 4, under chapter 3, and the row's own number is 2350 %
            // 100 + 1 = 51.
            table->SetAttribute(ChapterAttr::Number, Variant(QString::number(i / 100 % 10 + 1)));
            table->SetAttribute(ChapterAttr::NumberFormative, Variant(u"Yes"));
        }
        auto *row = table->AddItem(std::make_unique<TQv_Element>(document.get(), nullptr));
        row->SetAttribute(BaseElementAttr::Caption,
                          Variant(QStringLiteral("Разработка грунта в отвал экскаваторами емкостью ковша %1 м3, группа грунтов %2")
                                      .arg(0.25 + (i % 7) * 0.25)
                                      .arg(i % 5 + 1)));
        row->SetAttribute(BaseElementAttr::Number, Variant(QString::number(i % 100 + 1)));
        row->SetAttribute(BaseElementAttr::Units, Variant(u"1000 м3"));
        row->SetAttribute(BaseElementAttr::WorkClass, Variant(QString::number(i % 6 + 1)));
        row->SetAttribute(BaseElementAttr::Comment, Variant(u"Норма включает погрузку и транспортировку"));
        // Between 3 and 6 costs, taken from the start of costs in order, so the six kinds cover
        // every count.
        const int costCount = 3 + i % 4;
        for (int c = 0; c < costCount; ++c) {
            // Row 2350, first cost: 2350 % 997 = 356, and 100.25 + 356 × 3.5 = 1346.25, written
            // with two decimals.
            const QString value = QString::number(100.25 + (i % 997) * 3.5 + c, 'f', 2);
            // Every fifth row gets the same value once per zone from 1 to zones, but only when
            // there is more than one zone.
            if (zones > 1 && i % 5 == 0) {
                for (int z = 1; z <= zones; ++z)
                    row->AddInternalCostEx(costs[c], Variant(value), zones, z, true);
            } else {
                row->AddInternalCost(costs[c], Variant(value), true);
            }
        }
        if (i % 2 == 0) {
            TQV_ItemContainer *workers = row->AddInternalContainer(cntWorkerList);
            TQV_ItemContainer *materials = row->AddInternalContainer(cntMaterialList);
            // 2 to 4 outlays. The first goes into the worker list with resource number 1; the rest
            // go into the material list with numbers 101-1000 to 101-1899.
            for (int o = 0; o < 2 + i % 3; ++o) {
                TQV_ItemContainer *list = o == 0 ? workers : materials;
                auto *outlay = list->AddItem(std::make_unique<TQv_Outlay>(document.get(), nullptr));
                outlay->SetCount(Variant(QString::number(1.5 + o, 'f', 2)));
                auto resource = std::make_unique<TQv_Element>(QStringLiteral("Resource"), document.get(), nullptr);
                resource->SetAttribute(BaseElementAttr::Number,
                                       Variant(o == 0 ? QStringLiteral("1") : QStringLiteral("101-%1").arg(1000 + (i + o) % 900)));
                resource->SetAttribute(BaseElementAttr::Kind, Variant(o == 0 ? u"Worker" : u"Material"));
                if (o > 0)
                    resource->SetAttribute(BaseElementAttr::Caption, Variant(u"Песок природный для строительных работ"));
                outlay->AppendInternalItem(std::move(resource));
            }
        }
    }
    return document;
}
