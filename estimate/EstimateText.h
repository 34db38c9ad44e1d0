#pragma once

#include "Variant.h"

#include <QString>

// The text that an attribute value is written as: the same text as VarToCleanStr with both trims
// (numbers in the general format with the regional decimal separator), made without intermediate
// copies for texts, integers and doubles, which is what an estimate file is almost entirely made of.
QString EstimateAttributeText(const Variant &value);
