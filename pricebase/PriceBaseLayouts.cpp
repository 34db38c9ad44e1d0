/*
 * Holds the attribute name lists for each kind of item, chosen by document type where the layouts
 * differ. Base-data documents get their own chapter, element and document lists, and index
 * documents their own element list. The price layouts serve as the default for the other types.
 * Each list is built once by makeLastingNames into a function-local static, so callers get a
 * reference that lasts for the whole program and repeated calls build nothing.
 */
#include "PriceBaseLayouts.h"

namespace PriceBaseLayouts {

const TNames &Value()
{
    static const TNames t = makeLastingNames({u"Value"});
    return t;
}

const TNames &Caption()
{
    static const TNames t = makeLastingNames({u"Caption"});
    return t;
}

const TNames &Chapter(TQv_XMLDocumentType type)
{
    static const TNames data = makeLastingNames({u"Caption", u"ID", u"Type", u"NumberFormative", u"TitleFormative", u"Number", u"GUID"});
    // Outside base data, chapters use the shared one-name Caption list.
    return type == xdtBaseData ? data : Caption();
}

const TNames &PriceElement()
{
    // This list is also what Element returns for every type other than index and base data.
    static const TNames t = makeLastingNames({u"Caption", u"Code", u"Units", u"Mass", u"Cargo", u"PriceCE", u"PriceCT", u"PriceBE",
                                              u"PriceBT", u"WorkClass", u"Comment", u"PriceCurrComment", u"PriceBaseComment", u"OKP"});
    return t;
}

const TNames &Element(TQv_XMLDocumentType type)
{
    static const TNames index = makeLastingNames({u"Code", u"Caption", u"SMR", u"PZ", u"OZ", u"EM", u"ZM", u"MT", u"Type", u"Options"});
    static const TNames data = makeLastingNames({u"Caption", u"Number", u"ID", u"Units", u"Kind", u"OKP", u"ESNTableCode", u"WorkClass",
                                                 u"WorkCode", u"WinterK", u"Comment", u"PriceCurrComment", u"OldWorkCode"});
    // Index and base data have their own lists; every other type falls through to the
    // price-element list.
    return type == xdtIndex ? index : type == xdtBaseData ? data : PriceElement();
}

const TNames &Detail()
{
    static const TNames t = makeLastingNames({u"DetailType", u"Caption", u"ID", u"Flags", u"PZ", u"OZ", u"EM", u"ZM", u"MT", u"TZ",
                                              u"TM", u"Number"});
    return t;
}

const TNames &Zone()
{
    static const TNames t = makeLastingNames({u"Number", u"Caption"});
    return t;
}

const TNames &OutlayFull()
{
    static const TNames t = makeLastingNames({u"Projekt", u"Return", u"NotCount", u"Junk", u"LookTech", u"MatComment",
                                              u"CountInPlace", u"CountInPos", u"Options", u"ExcludeFromQty"});
    return t;
}

const TNames &OutlayCompact()
{
    static const TNames t = makeLastingNames({u"Options"});
    return t;
}

const TNames &Document(TQv_XMLDocumentType type)
{
    static const TNames price = makeLastingNames({u"Generator", u"DocumentType", u"Comment", u"DateBase", u"DateCurr"});
    static const TNames data = makeLastingNames({u"Generator", u"DocumentType", u"ID", u"Year", u"Title", u"TypeName", u"Number",
                                                 u"Type", u"GUID", u"LastModifiedDate", u"Flags", u"AreaOfApp", u"Comment"});
    // Every type other than base data uses the price document list.
    return type == xdtBaseData ? data : price;
}

}
