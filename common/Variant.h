#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <new>

struct RegionalSettings;
const RegionalSettings &regionalSettings();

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
    Variant() noexcept {}
    Variant(int value) : Variant(Kind::Int32, std::int64_t(value)) {}
    Variant(long value) : Variant(Kind::Int64, std::int64_t(value)) {}
    Variant(long long value) : Variant(Kind::Int64, std::int64_t(value)) {}
    Variant(double value) : Variant(Kind::Double, value) {}
    Variant(bool value) : Variant(Kind::Boolean, std::int64_t(value)) {}
    // Native text.
    Variant(const QString &text) : Variant(Kind::NativeText, QString(text)) {}
    Variant(QString &&text) : Variant(Kind::NativeText, std::move(text)) {}
    // Native text from a UTF-8 literal.
    Variant(const char *utf8) : Variant(Kind::NativeText, QString::fromUtf8(utf8)) {}
    Variant(const char16_t *text) : Variant(Kind::NativeText, QString::fromUtf16(text)) {}

    Variant(const Variant &other) noexcept : m_kind(other.m_kind), m_storage(other.m_storage) { copyPayload(other); }
    Variant(Variant &&other) noexcept : m_kind(other.m_kind), m_storage(other.m_storage) { movePayload(other); }
    Variant &operator=(const Variant &other) noexcept
    {
        if (this != &other) {
            destroyPayload();
            m_kind = other.m_kind;
            m_storage = other.m_storage;
            copyPayload(other);
        }
        return *this;
    }
    Variant &operator=(Variant &&other) noexcept
    {
        if (this != &other) {
            destroyPayload();
            m_kind = other.m_kind;
            m_storage = other.m_storage;
            movePayload(other);
        }
        return *this;
    }
    ~Variant() { destroyPayload(); }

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

    // The standard variant-to-text conversion under regional (the process's by default): empty for
    // Unassigned and Null, integers in decimal, floating point and currency in the general number format,
    // dates as the short date (with the time unless midnight), Booleans "True"/"False", texts as they are.
    // Returns false for values without a text form (Dispatch, Error).
    bool toText(QString &out, const RegionalSettings &regional = regionalSettings()) const;

    // The standard variant-to-number conversion: numbers as they are, Booleans 0/-1, texts parsed under
    // the regional settings (no spaces, the regional decimal separator). False when not a number.
    bool toDouble(double &out) const;

    // Same kind and same payload.
    bool operator==(const Variant &other) const;

private:
    // What the payload holds; several kinds share each.
    enum class Storage : std::uint8_t { None, Integer, Number, Text, Object };
    union Payload
    {
        Payload() noexcept : integer(0) {}
        ~Payload() {}
        std::int64_t integer;
        double number;
        QString text;
        std::shared_ptr<DispatchObject> object;
    };

    Variant(Kind kind, std::int64_t value) noexcept : m_kind(kind), m_storage(Storage::Integer) { m_payload.integer = value; }
    Variant(Kind kind, double value) noexcept : m_kind(kind), m_storage(Storage::Number) { m_payload.number = value; }
    Variant(Kind kind, QString &&text) noexcept : m_kind(kind), m_storage(Storage::Text)
    {
        new (&m_payload.text) QString(std::move(text));
    }
    Variant(Kind kind, std::shared_ptr<DispatchObject> &&object) noexcept : m_kind(kind), m_storage(Storage::Object)
    {
        new (&m_payload.object) std::shared_ptr<DispatchObject>(std::move(object));
    }

    // The payload of other, into a payload not constructed yet (m_storage already other's).
    void copyPayload(const Variant &other) noexcept
    {
        if (m_storage == Storage::Text)
            new (&m_payload.text) QString(other.m_payload.text);
        else if (m_storage == Storage::Object)
            new (&m_payload.object) std::shared_ptr<DispatchObject>(other.m_payload.object);
        else
            m_payload.integer = other.m_payload.integer; // the bits of either number
    }
    void movePayload(Variant &other) noexcept
    {
        if (m_storage == Storage::Text)
            new (&m_payload.text) QString(std::move(other.m_payload.text));
        else if (m_storage == Storage::Object)
            new (&m_payload.object) std::shared_ptr<DispatchObject>(std::move(other.m_payload.object));
        else
            m_payload.integer = other.m_payload.integer;
    }
    void destroyPayload() noexcept
    {
        if (m_storage == Storage::Text)
            m_payload.text.~QString();
        else if (m_storage == Storage::Object)
            m_payload.object.~shared_ptr();
    }

    // Unassigned and Null hold nothing; the payload's 24 bytes and the two tags make 32.
    Payload m_payload;
    Kind m_kind = Kind::Unassigned;
    Storage m_storage = Storage::None;
};

// Debug/test output: kind and payload.
QString describe(const Variant &value);
