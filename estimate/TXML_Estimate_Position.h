#pragma once

#include "EstimateKinds.h"
#include "TXML_Estimate_Container.h"

class TQv_Element;

// The element name of a price kind, a resource kind, a custom setting kind.
const QString &PriceElementName(TQv_Est_Price kind);
const QString &ResourceElementName(TQv_Est_Resource kind);
const QString &CustomNPElementName(TQv_Est_CustomNP kind);
// The kind named by an element name; false when name is none of them.
bool PriceKindByName(const QString &name, TQv_Est_Price &kind);
bool ResourceKindByName(const QString &name, TQv_Est_Resource &kind);

// One priced line of an estimate ("Position"), or a resource line of one ("Tzr", "Tzm", "Mch",
// "Mat"): the 25 position attributes and the 10 position option names, kind ecUnknow.
class TXML_Estimate_Position : public TXML_Estimate_Container
{
public:
    // A "Position" with the position attributes and option names.
    explicit TXML_Estimate_Position(TXML_Estimate_Document *aDocument = nullptr);

    // A new resource line in the position's "Resources" (made when missing). "Tzr" gets "Code"
    // "1-0-0", "Caption" "Затраты труда рабочих", "Units" "чел.час"; "Tzm" "2", "Затраты труда
    // машинистов", "чел.час"; "Mch" and "Mat" nothing. Reports the line's name once more.
    TXML_Estimate_Position *AddResource(TQv_Est_Resource ResourceType);
    // The first line of the kind that is not LastResource, or null. Makes an empty "Resources"
    // when the position has none.
    TXML_Estimate_Position *GetResource(TQv_Est_Resource ResourceType, const TXML_Estimate_Position *LastResource);
    // Orders the lines of "Resources" (made when missing) by CompareResources.
    void SortResources();
    // The price of the kind, made and appended when missing; reports its name once more either way.
    TXML_Estimate_Item *AddPrice(TQv_Est_Price PriceType);
    // The price of the kind, or null.
    TXML_Estimate_Item *GetPrice(TQv_Est_Price PriceType) const;
    // A new "K" in the position's "Koefficients" (made when missing), "Value_PZ" to "Value_MT" 1.
    TXML_Estimate_Item *AddCoefficient();
    // A new "Works" entry in "WorksList" (made when missing).
    TXML_Estimate_Item *AddWork();
    // A new "Item" entry in "Implementation" (made when missing).
    TXML_Estimate_Item *AddImplementation();
    // The custom setting of the kind, made and appended when missing.
    TXML_Estimate_Item *AddCustomNP(TQv_Est_CustomNP NPType);

    // Fills Dest, an element already placed in a price-base document, from the position: caption, number
    // (a position's broken to the element's own part), units, comment, a labour line's work class, the
    // outlay count when Dest is an outlay's resource, the costs of the base price (else the current
    // one), and an outlay for each labour, machine and material line. Costs made text are made under
    // regional.
    void ConvertToCommonFormat(TQv_Element *Dest, const RegionalSettings &regional = regionalSettings());

    TXML_Estimate_Position *asPosition() override { return this; }
    const TXML_Estimate_Position *asPosition() const override { return this; }

private:
    TXML_Estimate_Item *FindChildNamed(const QString &name) const;
};

// Order of resource lines: by kind (Tzr, Tzm, Mch, Mat), then by "Code" as a whole number, then by
// its groups split at "-", "." and "_" (numbers as numbers, a trailing letter after the number).
int CompareResources(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B);
