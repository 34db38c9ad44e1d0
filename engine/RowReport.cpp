#include "RowReport.h"

#include "RowClassifier.h"
#include "SaveFile.h"

namespace {

// A field quoted when it holds a separator, a quote or a line break; quotes inside are doubled.
QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

QString numberOrEmpty(int n)
{
    return n > 0 ? QString::number(n) : QString();
}

} // namespace

TRowReport::TRowReport() : m_csv("Строка,Результат,Раздел,Позиция,Причина\r\n")
{
}

QByteArray TRowReport::line(int rowNumber, const TRowClass &c)
{
    const bool skipped = c.kind == TRowKind::Skipped;
    QByteArray out = QByteArray::number(rowNumber);
    for (const QString &field : {rowKindText(c.kind), skipped ? QString() : numberOrEmpty(c.chapter),
                                 numberOrEmpty(c.position), skipReasonText(c.reason)}) {
        out += ',';
        out += csvField(field);
    }
    return out + "\r\n";
}

void TRowReport::add(int rowNumber, const TRowClass &rowClass)
{
    m_csv += line(rowNumber, rowClass);
}

void TRowReport::save(const QString &fileName) const
{
    saveFileWhole(fileName, [this](QIODevice &device) { device.write(m_csv); });
}
