#pragma once

#include "QvClasses_v2.h"

#include "DocumentTestSupport.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "XmlDocument.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

// A document of a type (and base-data type), with n zones.
inline std::unique_ptr<TQv_Document> makeDocument(TQv_XMLDocumentType type, int zones = 0,
                                                  TQv_XMLBaseDocumentType base = bdtMachine)
{
    auto document = std::make_unique<TQv_Document>();
    document->SetBaseDataType(base);
    document->SetDocumentType(type);
    document->Zones()->SetContainerType(cntZoneList);
    for (int i = 0; i < zones; ++i)
        document->Zones()->NewDetail(QStringLiteral("z%1").arg(i + 1));
    return document;
}

// The XML that item writes inside an empty root "R", without the declaration.
inline QString writtenXml(TQV_Item &item, bool checkAttributes = true, bool prefixGroup = false)
{
    XmlDocument dom(XmlEncoding::Utf8, QStringLiteral("R"));
    item.WriteToNode(dom.documentElement(), checkAttributes, prefixGroup);
    const QByteArray bytes = dom.saveToBytes();
    return QString::fromUtf8(bytes.mid(bytes.indexOf('\n') + 1)).trimmed();
}


inline QString text(const Variant &value)
{
    QString out;
    value.toText(out);
    return out;
}

inline QString pricebaseData(const char *name)
{
    return QStringLiteral(SPECEXPORT_TEST_DATA "/pricebase/") + QString::fromUtf8(name);
}
