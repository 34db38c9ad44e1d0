/*
 * Converts between A1 cell and range texts and 1-based row and column numbers, and back. The
 * QString overloads trim the text and copy it into a stack buffer when it is ASCII and shorter
 * than 32 characters. The string_view parsers then do all the checking.
 */
#include "CellReference.h"

#include <algorithm>

bool parseCellReference(std::string_view text, int &row, int &column)
{
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && text[i] == '$')
        ++i;
    int c = 0, letters = 0;
    // At most four letters are read, so the column stays far inside int's range. "AB" builds
    // 1*26+2 = 28, and "AAAA" gives 18279, which fails the bound below.
    while (i < n && letters < 4) {
        char ch = text[i];
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        c = c * 26 + (ch - 'A' + 1);
        ++letters;
        ++i;
    }
    if (letters == 0 || c > maxSheetColumns)
        return false;
    if (i < n && text[i] == '$')
        ++i;
    int r = 0, digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9' && digits < 8) {
        r = r * 10 + (text[i] - '0');
        ++digits;
        ++i;
    }
    // At most eight digits are read, and any character left over, such as a ninth digit or a
    // space, fails the i != n test.
    if (digits == 0 || i != n || r < 1 || r > maxSheetRows)
        return false;
    row = r;
    column = c;
    return true;
}

namespace {

// The ASCII text of an address without allocating; false for longer or non-ASCII texts.
bool toAscii(const QString &text, char (&out)[32], std::string_view &view)
{
    QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.size() >= qsizetype(sizeof out))
        return false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i].unicode() > 127)
            return false;
        out[i] = char(trimmed[i].unicode());
    }
    view = std::string_view(out, size_t(trimmed.size()));
    return true;
}

} // namespace

bool parseCellReference(const QString &text, int &row, int &column)
{
    char buffer[32];
    std::string_view view;
    return toAscii(text, buffer, view) && parseCellReference(view, row, column);
}

bool parseRangeReference(std::string_view text, CellRange &range)
{
    auto colon = text.find(':');
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (colon == std::string_view::npos) {
        if (!parseCellReference(text, r1, c1))
            return false;
        r2 = r1;
        c2 = c1;
    } else if (!parseCellReference(text.substr(0, colon), r1, c1) || !parseCellReference(text.substr(colon + 1), r2, c2)) {
        return false;
    }
    // "C3:A1" and "A1:C3" both give rows 1 to 3 and columns 1 to 3.
    range = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

bool parseRangeReference(const QString &text, CellRange &range)
{
    char buffer[32];
    std::string_view view;
    return toAscii(text, buffer, view) && parseRangeReference(view, range);
}

QString columnLetters(int column)
{
    if (column < 1 || column > maxSheetColumns)
        return QString();
    QString letters;
    while (column > 0) {
        // The letters count in bijective base 26. For 28, rem is 1, giving "B"; column then
        // becomes 1, giving "A", so the result is "AB".
        int rem = (column - 1) % 26;
        letters.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return letters;
}

QString cellAddress(int row, int column)
{
    // An out-of-range column yields only the row digits.
    return columnLetters(column) + QString::number(row);
}
