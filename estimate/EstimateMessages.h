#pragma once

#include <QString>

// The fixed texts of the estimate model's errors, in one place.
namespace EstimateMessages {

// An attribute index outside the item's attributes, or a name that is not among them.
inline QString indexOutOfRange() { return QStringLiteral("Индекс за пределами диапазона"); }
// Writing an enabled item without a parent node.
inline QString noParentNode() { return QStringLiteral("Не определен родительский узел"); }
// Writing an enabled item without an element name.
inline QString noNodeName() { return QStringLiteral("Не определено имя узла"); }
// Reading from a null node.
inline QString noNode() { return QStringLiteral("Не определен узел"); }
// A file that is not an estimate file (missing, not XML, or without the estimate document type).
inline QString fileNotRecognised(const QString &fileName)
{
    return QStringLiteral("Содержание файла не распознано \n") + fileName;
}
// A child-list index outside the list.
inline QString listIndexOutOfRange(long long index)
{
    return QStringLiteral("Индекс списка за пределами диапазона (%1)").arg(index);
}
// Move of an item that the container does not hold.
inline QString notAChild(const QString &elementName)
{
    return QStringLiteral("Элемент «%1» не принадлежит контейнеру").arg(elementName);
}
// An empty item handed to Add or Insert.
inline QString nullItem() { return QStringLiteral("Не передан элемент для добавления в контейнер"); }
// A name that XML does not allow as an element or attribute name.
inline QString invalidXmlName(const QString &name)
{
    return QStringLiteral("Недопустимое имя узла XML «%1»").arg(name);
}
// A value that a numeric comparison cannot read as a number.
inline QString notANumber(const QString &attribute, const QString &text)
{
    return QStringLiteral("Значение «%1» атрибута %2 не является числом").arg(text, attribute);
}
// Element nesting beyond what reading accepts.
inline QString nestingTooDeep(int limit)
{
    return QStringLiteral("Вложенность элементов превышает %1 уровней").arg(limit);
}

}
