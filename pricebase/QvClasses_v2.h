#pragma once

// The price-base document library in one include.
#include "DocumentConversions.h"
#include "NumberSort.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseSettings.h"
#include "QvTypes.h"
#include "TCodeList.h"
#include "TQV_Item.h"
#include "TQV_ItemContainer.h"
#include "TQv_Chapter.h"
#include "TQv_Detail.h"
#include "TQv_Document.h"
#include "TQv_Element.h"
#include "TQv_Outlay.h"
#include "TQv_Price_Element.h"
