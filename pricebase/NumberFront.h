#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

class TQV_Item;
class TQv_Element;

// What a full number starts with (a lead, then the numbers of the number-forming chapters and of the
// document, joined) and how a short number joins it. The elements of one container share it: nothing
// below a container changes the numbers of its chapters or of its document.
struct NumberFront
{
    QString Text;
    qsizetype JoinFrom = 0; // where the joined numbers start in Text
    QChar Delimiter;
    bool Started = false; // whether the joined numbers' first character was seen (a leading '-' or '.' goes)
};

// The front of item's full numbers (TQV_Item::PrefixNumber) after lead, joined by delimiter in place of
// the document's.
NumberFront prefixFront(const TQV_Item &item, QStringView lead, QChar delimiter);
// front's text with shortNumber joined to it, made in out (reusing its room).
void joinNumber(QString &out, const NumberFront &front, QStringView shortNumber);
// TQv_Element::Number made in out (reusing its room). front holds the front of the full numbers of the
// elements beside this one, made with the same includeDocName, or is empty and is given this element's.
void makeElementNumber(const TQv_Element &element, QString &out, bool shortValue, bool includeDocName,
                       std::optional<NumberFront> &front);
