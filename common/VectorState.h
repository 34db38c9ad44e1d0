#pragma once

// Clears the upper halves of the processor's wide vector registers when they are marked in use. Some of
// Qt's own code (its seeded text hashing, which its widgets use throughout) leaves them so, and until
// they are cleared every SSE instruction of the thread runs several times slower: long runs (an export,
// reading a workbook or a document) clear them when they start and after each call that lets the
// window's events through. Costs next to nothing; does nothing where there are no such registers.
void clearWideVectorState();
