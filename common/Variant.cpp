#include "Variant.h"

#include "RegionalSettings.h"

#include <cmath>

Variant Variant::integer(Kind kind, std::int64_t value)
{
    return Variant(kind, value);
}

Variant Variant::currency(double value)
{
    return currencyScaled(std::llround(value * 10000.0));
}

Variant Variant::dispatch(std::shared_ptr<DispatchObject> object)
{
    return Variant(Kind::Dispatch, std::move(object));
}

std::int64_t Variant::asInt64() const
{
    if (auto p = std::get_if<std::int64_t>(&m_data))
        return *p;
    if (auto d = std::get_if<double>(&m_data))
        return static_cast<std::int64_t>(*d);
    return 0;
}

double Variant::asDouble() const
{
    if (auto d = std::get_if<double>(&m_data))
        return *d;
    if (m_kind == Kind::Currency)
        return double(asInt64()) / 10000.0;
    if (auto p = std::get_if<std::int64_t>(&m_data))
        return double(*p);
    return 0.0;
}

const QString &Variant::asText() const
{
    static const QString empty;
    if (auto s = std::get_if<QString>(&m_data))
        return *s;
    return empty;
}

std::shared_ptr<DispatchObject> Variant::asDispatch() const
{
    if (auto p = std::get_if<std::shared_ptr<DispatchObject>>(&m_data))
        return *p;
    return {};
}

bool Variant::toText(QString &out) const
{
    switch (m_kind) {
    case Kind::Unassigned:
    case Kind::Null:
        out.clear();
        return true;
    case Kind::Int8: case Kind::Int16: case Kind::Int32: case Kind::Int64:
    case Kind::UInt8: case Kind::UInt16: case Kind::UInt32:
        out = QString::number(asInt64());
        return true;
    case Kind::Single:
        // A single holds about 7 significant digits; more would show binary noise.
        out = formatGeneralNumber(asDouble(), regionalSettings().decimalSeparator, 7);
        return true;
    case Kind::Double:
    case Kind::Currency:
        out = formatGeneralNumber(asDouble());
        return true;
    case Kind::Date:
        out = formatDate(asDouble());
        return true;
    case Kind::Boolean:
        out = asBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case Kind::Dispatch:
    case Kind::Error:
        out.clear();
        return false;
    case Kind::OleText: case Kind::AnsiText: case Kind::NativeText:
        out = asText();
        return true;
    }
    return false;
}

bool Variant::toDouble(double &out) const
{
    switch (m_kind) {
    case Kind::Unassigned:
        out = 0;
        return true;
    case Kind::Boolean:
        out = asBool() ? -1.0 : 0.0;
        return true;
    case Kind::OleText: case Kind::AnsiText: case Kind::NativeText:
        return parseRegionalNumber(asText(), out);
    default:
        if (isNumeric()) {
            out = asDouble();
            return true;
        }
        return false;
    }
}

bool Variant::operator==(const Variant &other) const
{
    return m_kind == other.m_kind && m_data == other.m_data;
}

QString describe(const Variant &value)
{
    static const char *const names[] = {"Unassigned", "Null", "Int8", "Int16", "Int32", "Int64", "UInt8",
                                        "UInt16", "UInt32", "Single", "Double", "Currency", "Date",
                                        "Boolean", "Dispatch", "Error", "OleText", "AnsiText", "NativeText"};
    QString text;
    value.toText(text);
    if (value.kind() == Variant::Kind::Error)
        text = QString::number(value.asInt64());
    return QStringLiteral("%1(%2)").arg(QLatin1String(names[int(value.kind())]), text);
}
