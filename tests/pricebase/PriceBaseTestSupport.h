#pragma once

#include "QvClasses_v2.h"

#include "DocumentTestSupport.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "XmlDocument.h"

#include <QFile>
#include <QRegularExpression>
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

const QString priceGuid = u"{2B0470FD-477C-4359-9F34-EEBE36B7D348}"_s;
const QString dataGuid = u"{F8DBBC3C-E193-4E5A-B899-950F89F2C986}"_s;

// A document read from its root's attributes and body, with or without merging by codes and folders.
inline std::unique_ptr<TQv_Document> documentFrom(const QString &rootAttributes, const QString &body, bool checkCodes = false,
                                                  bool synchronizeFolders = false)
{
    XmlDocument xml;
    xml.loadFromText(u"<Document "_s + rootAttributes + u">"_s + body + u"</Document>"_s);
    auto document = std::make_unique<TQv_Document>();
    document->ReadFromXmlDocument(xml, u"test.xml"_s, false, checkCodes, synchronizeFolders, false);
    return document;
}

// The tree below a container on one line: a container as its caption with its children in brackets,
// an element as its number, any other item as its class name.
inline QString outline(const TQV_ItemContainer *container)
{
    QStringList parts;
    for (int i = 0; i < container->ItemsCount(); ++i) {
        const TQV_Item *item = container->GetItem(i);
        if (const TQV_ItemContainer *child = item->asContainer())
            parts << child->AttributeText(0) + u"["_s + outline(child) + u"]"_s;
        else if (const TQv_Element *element = item->asElement())
            parts << element->Number(true, false);
        else
            parts << item->ClassName();
    }
    return parts.join(u' ');
}

// A written file without its new GUID values, which differ on every write.
inline QByteArray withoutGuids(QByteArray bytes)
{
    static const QRegularExpression guid(QStringLiteral(" GUID=\"\\{[0-9A-F-]+\\}\""));
    return QString::fromLatin1(bytes).remove(guid).toLatin1();
}

