#pragma once

#include "QvEstimateClasses.h"

#include "Exception.h"
#include "XmlDocument.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const Variant &value, std::ostream *os) { *os << describe(value).toStdString(); }

// The message of the Exception that call throws, or "<no exception>".
template <class F>
QString thrownMessage(F &&call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

// The XML that item writes inside an empty root "R", without the declaration.
inline QString writtenXml(TXML_Estimate_Item &item)
{
    XmlDocument dom(XmlEncoding::Utf8, QStringLiteral("R"));
    item.WriteToNode(dom.documentElement());
    const QByteArray bytes = dom.saveToBytes();
    return QString::fromUtf8(bytes.mid(bytes.indexOf('\n') + 1)).trimmed();
}

// A DOM parsed from text; its root element is the node to read.
struct ParsedXml
{
    explicit ParsedXml(const QString &text) { dom.loadFromText(text); }
    XmlNode root() const { return dom.documentElement(); }
    XmlDocument dom;
};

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
