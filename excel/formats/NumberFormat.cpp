/*
 * Decides from a format id or a format code whether a cell shows a date or time, and turns the
 * serial of such a cell into an automation date value.
 */
#include "NumberFormat.h"

bool isBuiltInDateFormat(int numFmtId)
{
    return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47);
}

bool isDateFormatCode(QStringView code)
{
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = code[i].unicode();
        // Quoted texts and bracketed parts are skipped up to their closing mark or the end of the
        // code, and the loop's ++i then steps past that mark. So [Red]0.00 finds no date letter,
        // although Red holds a d.
        switch (c) {
        case u'"': {
            ++i;
            while (i < n && code[i] != u'"')
                ++i;
            break;
        }
        case u'[': {
            ++i;
            while (i < n && code[i] != u']')
                ++i;
            break;
        }
        case u'\\':
        case u'_':
        case u'*':
            ++i;
            break;
        case u'd': case u'D': case u'm': case u'M': case u'y': case u'Y':
        case u'h': case u'H': case u's': case u'S':
            return true;
        default:
            break;
        }
    }
    return false;
}

double serialToOleDate(double serial, bool date1904)
{
    if (date1904)
        return serial + 1462;
    // Only serials 1 to 59 gain a day, so 59 becomes 60. Serials from 60 on, and any below 1, are
    // returned unchanged.
    if (serial >= 1 && serial < 60)
        return serial + 1;
    return serial;
}

Variant dateCellValue(double serial, bool date1904)
{
    // 2958466 is 10000-01-01.
    constexpr double firstDayPastTheCalendar = 2958466;
    const double date = serialToOleDate(serial, date1904);
    // At or past the bound, the unconverted serial is kept as a plain number, not the shifted one.
    return date < firstDayPastTheCalendar ? Variant::date(date) : Variant(serial);
}
