#pragma once

#include "QvEstimateClasses.h"

#include "DocumentTestSupport.h"
#include "Exception.h"
#include "XmlDocument.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>



// The XML that item writes inside an empty root "R", without the declaration.
inline QString writtenXml(TXML_Estimate_Item &item)
{
    XmlDocument dom(XmlEncoding::Utf8, QStringLiteral("R"));
    item.WriteToNode(dom.documentElement());
    const QByteArray bytes = dom.saveToBytes();
    return QString::fromUtf8(bytes.mid(bytes.indexOf('\n') + 1)).trimmed();
}


// Records every name reported by a document's OnContainerReplenish.
struct ReplenishLog
{
    explicit ReplenishLog(TXML_Estimate_Document &document)
    {
        document.SetOnContainerReplenish([this](TXML_Estimate_Document *, const QString &name) { names << name; });
    }
    QStringList names;
};

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString testData(const char *name)
{
    return QStringLiteral(SPECEXPORT_TEST_DATA "/estimate/") + QString::fromUtf8(name);
}
