#include "CellValueText.h"

#include "CommonUtils.h"

namespace {

// A text that starts and ends with a letter or a digit and has no '?' and no no-break space is its
// own cleaned text: cleaning replaces those two characters and trims only non-letters at the ends.
bool isAlreadyClean(const QString &text)
{
    if (text.isEmpty() || !text.front().isLetterOrNumber() || !text.back().isLetterOrNumber())
        return false;
    for (QChar c : text) {
        if (c == QLatin1Char('?') || c == QChar(0x00A0))
            return false;
    }
    return true;
}

} // namespace

bool IsEmptyCellValue(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null:
        return true;
    case Variant::Kind::OleText:
    case Variant::Kind::AnsiText:
    case Variant::Kind::NativeText: {
        const QString &text = value.asText();
        if (!text.isEmpty() && text.front().isLetterOrNumber())
            return false;
        return VarToCleanStr(value, true, true).isEmpty();
    }
    default:
        if (value.isNumeric() || value.kind() == Variant::Kind::Boolean)
            return false;
        return VarToCleanStr(value, true, true).isEmpty();
    }
}

QString CleanCellText(const Variant &value, const RegionalSettings &regional)
{
    if (value.isText() && isAlreadyClean(value.asText()))
        return value.asText();
    return VarToCleanStr(value, true, true, regional);
}
