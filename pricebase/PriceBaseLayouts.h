#pragma once

#include "NameTable.h"
#include "QvTypes.h"

// The attribute name tables of the item classes, one shared table per class and document type.
namespace PriceBaseLayouts {

const TNames &Value();         // "Value": costs, properties, outlay counts
const TNames &Caption();       // "Caption": containers
const TNames &Chapter(TQv_XMLDocumentType type);
const TNames &Element(TQv_XMLDocumentType type);
const TNames &PriceElement();
const TNames &Detail();
const TNames &Zone();          // "Number", "Caption"
const TNames &OutlayFull();
const TNames &OutlayCompact(); // "Options"
const TNames &Document(TQv_XMLDocumentType type);

}

// Attribute indexes used by the library's operations.
namespace ChapterAttr { enum { Caption, ID, Type, NumberFormative, TitleFormative, Number, GUID }; }
namespace BaseElementAttr { enum { Caption, Number, ID, Units, Kind, OKP, ESNTableCode, WorkClass, WorkCode, WinterK, Comment, PriceCurrComment, OldWorkCode }; }
namespace PriceElementAttr { enum { Caption, Code, Units, Mass, Cargo, PriceCE, PriceCT, PriceBE, PriceBT, WorkClass, Comment, PriceCurrComment, PriceBaseComment, OKP }; }
namespace IndexElementAttr { enum { Code, Caption, SMR, PZ, OZ, EM, ZM, MT, Type, Options }; }
namespace DetailAttr { enum { DetailType, Caption, ID, Flags, PZ, OZ, EM, ZM, MT, TZ, TM, Number }; }
namespace BaseDocumentAttr { enum { Generator, DocumentType, ID, Year, Title, TypeName, Number, Type, GUID, LastModifiedDate, Flags, AreaOfApp, Comment }; }
namespace PriceDocumentAttr { enum { Generator, DocumentType, Comment, DateBase, DateCurr }; }
