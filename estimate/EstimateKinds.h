#pragma once

// The kinds of a position's prices and resource lines and the numbers of its attributes and options,
// apart from the position model, for code that names them without building positions.

// Price records of a position.
enum TQv_Est_Price { prtPriceBase, prtPriceCurr, prtPriceWSP };
// Resource lines: labour of workers, labour of machinists, machines, materials.
enum TQv_Est_Resource { rtTzr, rtTzm, rtMch, rtMat };
// Custom overhead and profit settings at base and current prices.
enum TQv_Est_CustomNP { cnpCustomNPBase, cnpCustomNPCurr };

// Attribute indexes of a position and of a resource line, in catalogue order.
namespace PositionAttr {
enum : int {
    Caption, Number, Code, Units, Quantity, Comment, PriceLevel, IndexCode, Index8401Code, Options,
    Vr1984, Vr2001, NKB, PNB, NKI, PKI, NKR, PKR, Performer, PriceBase, PriceCurr, Attribs, WorkClass,
    Mass, WinterK,
};
}
// Option flag numbers of a position and of a resource line.
namespace PositionOption {
enum : int { CustNaclBase, CustNaclCurr, OnlyPosNk, OnlyPosPk, Inactive, NotCount, Project, Deleted, Added, Replaced };
}
// Attribute indexes of a price record.
namespace PriceAttr {
enum : int { Value, PZ, OZ, EM, ZM, MT };
}
