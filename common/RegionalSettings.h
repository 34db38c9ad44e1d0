#pragma once

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QString>
#include <array>
#include <QStringView>

// The user's regional settings: the one place that number, date, case and code-page rules come from.
// The process's own come from the environment's locale when it starts and never change; a run that
// writes with others (the command line's --decimal-separator) passes its settings down explicitly.
struct RegionalSettings
{
    QChar decimalSeparator = QLatin1Char('.');
    // The 8-bit "ANSI" code page; only "windows-1251" is supported.
    QByteArray ansiCodePage = "windows-1251";
    // Short date format in QDate::toString notation, e.g. "dd.MM.yyyy".
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    // The locale used for lower-casing and case-insensitive comparison.
    QLocale caseLocale = QLocale(QLocale::Russian, QLocale::Russia);

    // From the process locale (LC_ALL/LC_NUMERIC/LANG): a Russian locale gives "," and "dd.MM.yyyy".
    static RegionalSettings fromEnvironment();
    // A Russian-locale user: ",", "dd.MM.yyyy", Russian case rules.
    static RegionalSettings russian();
    // "." as decimal separator, otherwise as russian(); what most tests use.
    static RegionalSettings withDecimalSeparator(QChar separator);
};

// The process's settings: fromEnvironment(), the default wherever settings are not passed.
const RegionalSettings &regionalSettings();

// Replaces the process's settings for a scope and restores them on exit: for tests of what the
// defaults give. Nothing in the program does so, so that runs on several threads keep their own.
class ScopedRegionalSettings
{
public:
    explicit ScopedRegionalSettings(const RegionalSettings &settings);
    ~ScopedRegionalSettings();
    ScopedRegionalSettings(const ScopedRegionalSettings &) = delete;
    ScopedRegionalSettings &operator=(const ScopedRegionalSettings &) = delete;

private:
    RegionalSettings m_previous;
};

// Lower case under the regional case rules.
QString toLowerRegional(const QString &text);
// Upper case under the regional case rules.
QString toUpperRegional(const QString &text);
// Case-insensitive comparison under the regional locale: <0, 0, >0.
int compareTextRegional(const QString &a, const QString &b);
// Equal without regard to letter case.
inline bool sameTextRegional(const QString &a, const QString &b) { return compareTextRegional(a, b) == 0; }

// The general number format: up to 15 significant digits, no trailing zeros, the regional decimal
// separator; fixed-point when 1e-5 <= |x| < 1e15, otherwise scientific as "1E-6" or "1,5E20". A value
// so near the largest finite one that fewer digits would round past it gets 17, so that every finite
// value reads back finite.
QString formatGeneralNumber(double value);
// The same with an explicit separator and number of significant digits (1 to 17).
QString formatGeneralNumber(double value, QChar decimalSeparator, int precision = 15);
// Room for any number in the general format: a sign, 17 digits, 15 zeros, a separator and "E-324".
using GeneralNumberText = std::array<char16_t, 48>;
// The same made in text, without allocating; the view shows text.
QStringView formatGeneralNumber(double value, QChar decimalSeparator, int precision, GeneralNumberText &text);
// Parses a number written with the decimal separator (the process's by default; no group separators,
// optional sign, optional exponent, surrounding blanks allowed). False when the text is not a number.
bool parseRegionalNumber(QStringView text, double &out, QChar decimalSeparator = regionalSettings().decimalSeparator);
// Parses a decimal integer (optional sign, surrounding blanks allowed).
bool parseInt64(QStringView text, std::int64_t &out);
// A date (OLE serial) in the short date format of regional, with " hh:mm:ss" unless the time is midnight.
QString formatDate(double oleDate, const RegionalSettings &regional = regionalSettings());
