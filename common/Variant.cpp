#include "Variant.h"

#include "RegionalSettings.h"

#include <cmath>

Variant Variant::integer(Kind kind, std::int64_t value)
{
    return Variant(kind, value);
}

Variant Variant::currency(double value)
{
    // Four decimal places are kept, rounded half away from zero: 1.23456 × 10000 = 12345.6 gives
    // 12346.
    return currencyScaled(std::llround(value * 10000.0));
}

Variant Variant::dispatch(std::shared_ptr<DispatchObject> object)
{
    return Variant(Kind::Dispatch, std::move(object));
}

std::int64_t Variant::asInt64() const
{
    if (m_storage == Storage::Integer)
        return m_payload.integer;
    // A stored number is truncated toward zero: 2.9 gives 2, and -2.9 gives -2.
    if (m_storage == Storage::Number)
        return static_cast<std::int64_t>(m_payload.number);
    return 0;
}

double Variant::asDouble() const
{
    if (m_storage == Storage::Number)
        return m_payload.number;
    // Checked before integer storage so that a scaled currency is divided back: 12346 gives
    // 1.2346.
    if (m_kind == Kind::Currency)
        return double(asInt64()) / 10000.0;
    if (m_storage == Storage::Integer)
        return double(m_payload.integer);
    return 0.0;
}

const QString &Variant::asText() const
{
    // Static, so the reference handed back stays valid for values that hold no text.
    static const QString empty;
    if (m_storage == Storage::Text)
        return m_payload.text;
    return empty;
}

std::shared_ptr<DispatchObject> Variant::asDispatch() const
{
    if (m_storage == Storage::Object)
        return m_payload.object;
    return {};
}

bool Variant::toText(QString &out, const RegionalSettings &regional) const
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
        out = formatGeneralNumber(asDouble(), regional.decimalSeparator, 7);
        return true;
    case Kind::Double:
    case Kind::Currency:
        out = formatGeneralNumber(asDouble(), regional.decimalSeparator);
        return true;
    case Kind::Date:
        out = formatDate(asDouble(), regional);
        return true;
    case Kind::Boolean:
        out = asBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case Kind::Dispatch:
    case Kind::Error:
        out.clear();
        // These kinds have no text form: out is left empty, and false tells the caller.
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
        // true converts to -1, not 1.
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
    // Kinds must match too: Int32 5 and Int64 5 are unequal.
    if (m_kind != other.m_kind || m_storage != other.m_storage)
        return false;
    switch (m_storage) {
    case Storage::None: return true;
    case Storage::Integer: return m_payload.integer == other.m_payload.integer;
    case Storage::Number: return m_payload.number == other.m_payload.number;
    case Storage::Text: return m_payload.text == other.m_payload.text;
    // Objects compare by pointer: two values are equal only when they share the same object.
    case Storage::Object: return m_payload.object == other.m_payload.object;
    }
    return false;
}

QString describe(const Variant &value)
{
    // Indexed by int(kind), so the names must follow the order of the Kind enumerators; an Int32
    // holding 5 prints as Int32(5).
    static const char *const names[] = {"Unassigned", "Null", "Int8", "Int16", "Int32", "Int64", "UInt8",
                                        "UInt16", "UInt32", "Single", "Double", "Currency", "Date",
                                        "Boolean", "Dispatch", "Error", "OleText", "AnsiText", "NativeText"};
    QString text;
    value.toText(text);
    // toText leaves an Error empty, so its code is shown instead.
    if (value.kind() == Variant::Kind::Error)
        text = QString::number(value.asInt64());
    return QStringLiteral("%1(%2)").arg(QLatin1String(names[int(value.kind())]), text);
}

// Items hold their values by the million.
static_assert(sizeof(Variant) == 32);
