#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <variant>

// Base of objects that a Variant can carry as an "automation interface" (a workbook, an application).
class DispatchObject
{
public:
    virtual ~DispatchObject() = default;
};

// The tagged value of cell values and item attributes.
// Three text kinds stay distinguishable: OLE wide text (what a spreadsheet delivers), 8-bit text in the
// ANSI code page (what XML reading stores) and native text (the program's own strings); all hold UTF-16.
class Variant
{
public:
    enum class Kind : std::uint8_t {
        Unassigned, Null,
        Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32,
        Single, Double,
        Currency,   // 64-bit integer scaled by 10000
        Date,       // days since 1899-12-30, fraction = time of day
        Boolean,
        Dispatch,   // an object reference; has no text form
        Error,      // a spreadsheet error value (#N/A, #DIV/0! ...); has no text form
        OleText, AnsiText, NativeText,
    };

    // Unassigned.
    Variant() = default;
    Variant(int value) : m_kind(Kind::Int32), m_data(std::int64_t(value)) {}
    Variant(long value) : m_kind(Kind::Int64), m_data(std::int64_t(value)) {}
    Variant(long long value) : m_kind(Kind::Int64), m_data(std::int64_t(value)) {}
    Variant(double value) : m_kind(Kind::Double), m_data(value) {}
    Variant(bool value) : m_kind(Kind::Boolean), m_data(std::int64_t(value)) {}
    // Native text.
    Variant(const QString &text) : m_kind(Kind::NativeText), m_data(text) {}
    Variant(QString &&text) : m_kind(Kind::NativeText), m_data(std::move(text)) {}
    // Native text from a UTF-8 literal.
    Variant(const char *utf8) : m_kind(Kind::NativeText), m_data(QString::fromUtf8(utf8)) {}
    Variant(const char16_t *text) : m_kind(Kind::NativeText), m_data(QString::fromUtf16(text)) {}

    static Variant null() { Variant v; v.m_kind = Kind::Null; return v; }
    // An integer of one of the integer kinds; the value is not range-checked.
    static Variant integer(Kind kind, std::int64_t value);
    static Variant single(float value) { return Variant(Kind::Single, double(value)); }
    // A currency value from its scaled 64-bit integer (12.3456 is 123456).
    static Variant currencyScaled(std::int64_t scaled) { return Variant(Kind::Currency, scaled); }
    static Variant currency(double value);
    static Variant date(double oleDate) { return Variant(Kind::Date, oleDate); }
    static Variant error(int code) { return Variant(Kind::Error, std::int64_t(code)); }
    static Variant oleText(QString text) { return Variant(Kind::OleText, std::move(text)); }
    static Variant ansiText(QString text) { return Variant(Kind::AnsiText, std::move(text)); }
    static Variant dispatch(std::shared_ptr<DispatchObject> object);

    Kind kind() const { return m_kind; }
    bool isUnassigned() const { return m_kind == Kind::Unassigned; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isEmptyOrNull() const { return m_kind == Kind::Unassigned || m_kind == Kind::Null; }
    bool isText() const { return m_kind == Kind::OleText || m_kind == Kind::AnsiText || m_kind == Kind::NativeText; }
    bool isInteger() const { return m_kind >= Kind::Int8 && m_kind <= Kind::UInt32; }
    bool isFloat() const { return m_kind == Kind::Single || m_kind == Kind::Double; }
    // Integers, floating point, currency and dates.
    bool isNumeric() const { return isInteger() || isFloat() || m_kind == Kind::Currency || m_kind == Kind::Date; }

    // Raw payloads; each is meaningful only for the kinds named.
    std::int64_t asInt64() const;          // integer kinds, Boolean (0/1), Error (code), Currency (scaled)
    double asDouble() const;               // Single, Double, Date; integers and currency converted
    bool asBool() const { return m_kind == Kind::Boolean && asInt64() != 0; }
    const QString &asText() const;         // the text kinds; an empty text for any other kind
    std::shared_ptr<DispatchObject> asDispatch() const;

    // The standard variant-to-text conversion under the regional settings: empty for Unassigned and Null,
    // integers in decimal, floating point and currency in the general number format, dates as the short
    // date (with the time unless midnight), Booleans "True"/"False", texts as they are.
    // Returns false for values without a text form (Dispatch, Error).
    bool toText(QString &out) const;

    // The standard variant-to-number conversion: numbers as they are, Booleans 0/-1, texts parsed under
    // the regional settings (no spaces, the regional decimal separator). False when not a number.
    bool toDouble(double &out) const;

    // Same kind and same payload.
    bool operator==(const Variant &other) const;

private:
    template <typename T>
    Variant(Kind kind, T &&payload) : m_kind(kind), m_data(std::forward<T>(payload)) {}

    Kind m_kind = Kind::Unassigned;
    std::variant<std::monostate, std::int64_t, double, QString, std::shared_ptr<DispatchObject>> m_data;
};

// Debug/test output: kind and payload.
QString describe(const Variant &value);
