#pragma once

#include <QString>

// The fixed texts of the price-base library's errors, in one place.
namespace PriceBaseMessages {

inline QString indexOutOfRange() { return QStringLiteral("Индекс за пределами диапазона"); }
inline QString badData() { return QStringLiteral("Некорректные данные"); }
inline QString incompatibleDataTypes() { return QStringLiteral("Несовместимые типы данных"); }
inline QString invalidOperation() { return QStringLiteral("Недопустимая операция"); }
inline QString noParentNode() { return QStringLiteral("Не определен родительский узел"); }
inline QString incompatibleObjects() { return QStringLiteral("Объекты несовместимого типа"); }
inline QString incompatibleContainer() { return QStringLiteral("Контейнер несовместимого типа"); }
// A sort by number outside a document, or of chapters in an index document (the text as users know it).
inline QString executionImpossible() { return QStringLiteral("Выполенние невозможно"); }
// A conversion of a document of the wrong type.
inline QString operationImpossible() { return QStringLiteral("Операция невозможна"); }
inline QString fileNotRecognised(const QString &fileName)
{
    return QStringLiteral("Содержание файла не распознано \n") + fileName;
}
inline QString unknownXmlDocumentType(const QString &fileName)
{
    return QStringLiteral("Неизвестный тип документа XML \n") + fileName;
}
inline QString unknownDocumentType(const QString &fileName)
{
    return QStringLiteral("Неизвестный тип документа \n") + fileName;
}
inline QString incompatibleDocumentTypes() { return QStringLiteral("Несовместимые типы документов"); }
// Appending price-base data of another type than the document's.
inline QString incompatibleBaseDataTypes(const QString &documentFile, const QString &documentType,
                                         const QString &appendedFile, const QString &appendedType)
{
    return QStringLiteral("Несовместимые типы документов: в %1 данные типа %2, а в %3 - типа %4")
        .arg(documentFile, documentType, appendedFile, appendedType);
}
inline QString incompatibleDocumentType() { return QStringLiteral("Несовместимый тип документа"); }
inline QString unknownTag(const QString &name) { return QStringLiteral("Неизвестный тэг %1").arg(name); }
// A position outside a value list (zone lists, child lists).
inline QString listIndexOutOfRange(long long index)
{
    return QStringLiteral("Индекс списка за пределами диапазона (%1)").arg(index);
}
// An element name that XML does not allow.
inline QString invalidXmlName(const QString &name)
{
    return QStringLiteral("Недопустимое имя узла XML «%1»").arg(name);
}
// Element nesting beyond what reading accepts, with the file or element where it happened.
inline QString nestingTooDeep(int limit, const QString &where)
{
    return QStringLiteral("Вложенность элементов превышает %1 уровней: %2").arg(limit).arg(where);
}

}
