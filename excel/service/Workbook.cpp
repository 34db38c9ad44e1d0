/*
 * A Workbook lists one Worksheet for each sheet name its reader gives, or a single new sheet when
 * it has no reader. close drops the sheets and reader, marks the workbook closed and detaches it
 * from its application; afterwards lookups throw or return empty.
 */
#include "Workbook.h"

#include "ExcelMessages.h"
#include "Exception.h"
#include "SpreadsheetApplication.h"

Workbook::Workbook(const std::shared_ptr<SpreadsheetApplication> &application, QString fullName,
                   std::unique_ptr<WorkbookReader> reader)
    : m_application(application), m_fullName(std::move(fullName)), m_reader(std::move(reader))
{
    QStringList names = m_reader ? m_reader->sheetNames() : QStringList{ExcelMessages::newSheetName()};
    m_sheets.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        m_sheets.push_back(std::make_unique<Worksheet>(this, int(i) + 1, names[i]));
}

Workbook::~Workbook() = default;

std::shared_ptr<SpreadsheetApplication> Workbook::application() const
{
    // A closed workbook reports no application, even while that application runs.
    return m_open ? m_application.lock() : nullptr;
}

void Workbook::close(bool)
{
    if (!m_open)
        return;
    // The application may hold the last reference to this workbook.
    std::shared_ptr<Workbook> self = shared_from_this();
    m_open = false;
    m_sheets.clear();
    m_reader.reset();
    // The application is held weakly; if it is already gone there is nothing to detach from.
    if (auto application = m_application.lock())
        application->detach(this);
}

void Workbook::ensureOpen() const
{
    if (!m_open)
        throw Exception(ExcelMessages::workbookClosed(m_fullName));
}

int Workbook::worksheetCount() const
{
    return m_open ? int(m_sheets.size()) : 0;
}

Worksheet &Workbook::worksheet(int position)
{
    ensureOpen();
    if (position < 1 || position > int(m_sheets.size()))
        throw Exception(ExcelMessages::noSheetNumber(m_fullName, position));
    return *m_sheets[size_t(position - 1)];
}

Worksheet &Workbook::worksheet(const QString &name)
{
    ensureOpen();
    if (Worksheet *sheet = findWorksheet(name))
        return *sheet;
    throw Exception(ExcelMessages::noSheetNamed(m_fullName, name));
}

Worksheet *Workbook::findWorksheet(const QString &name)
{
    if (!m_open)
        return nullptr;
    // An exact match wins over a case-insensitive one: with sheets "data" and "Data", "Data" finds
    // the second and "DATA" the first.
    for (const auto &sheet : m_sheets) {
        if (sheet->name() == name)
            return sheet.get();
    }
    for (const auto &sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet.get();
    }
    return nullptr;
}

QStringList Workbook::worksheetNames() const
{
    QStringList names;
    if (m_open) {
        for (const auto &sheet : m_sheets)
            names.append(sheet->name());
    }
    return names;
}

std::shared_ptr<Workbook> workbookOf(const Variant &value)
{
    if (value.kind() != Variant::Kind::Dispatch)
        return nullptr;
    return std::dynamic_pointer_cast<Workbook>(value.asDispatch());
}
