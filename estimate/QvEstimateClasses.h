#pragma once

// The estimate document model: items, containers, positions, indexes and the document with its file.
#include "EstimateCatalogue.h"
#include "AttributeText.h"
#include "TXML_Estimate_Container.h"
#include "TXML_Estimate_Document.h"
#include "TXML_Estimate_Index.h"
#include "TXML_Estimate_Item.h"
#include "TXML_Estimate_Position.h"
