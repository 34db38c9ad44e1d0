#pragma once

#include "ByteReader.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <vector>

// BIFF5/BIFF8 records of an .xls workbook stream: the record iterator and the value decoders.
namespace Biff {

// Record identifiers that the reader handles or has to recognise.
enum RecordId : std::uint16_t {
    idFormula = 0x0006,
    idEof = 0x000A,
    idDateMode = 0x0022,
    idFilePass = 0x002F,
    idContinue = 0x003C,
    idCodePage = 0x0042,
    idColInfo = 0x007D,
    idBoundSheet = 0x0085,
    idMulRk = 0x00BD,
    idMulBlank = 0x00BE,
    idRString = 0x00D6,
    idXf = 0x00E0,
    idMergedCells = 0x00E5,
    idSst = 0x00FC,
    idLabelSst = 0x00FD,
    idBlank = 0x0201,
    idNumber = 0x0203,
    idLabel = 0x0204,
    idBoolErr = 0x0205,
    idString = 0x0207,
    idRow = 0x0208,
    idRk = 0x027E,
    idFormat = 0x041E,
    idBof = 0x0809,
};

// The name of a record identifier for messages ("LABELSST"), or its hex form when unknown.
QString recordName(std::uint16_t id);

// The largest record body that BIFF8 allows before a CONTINUE record takes over.
constexpr int maxRecordData = 8224;
// The sheet limits of BIFF8 (rows and columns, 0-based indexes below these).
constexpr int maxRows = 65536;
constexpr int maxColumns = 256;

// One record with the bodies of the CONTINUE records after it appended.
struct Record
{
    std::uint16_t id = 0;
    qsizetype offset = 0;                  // of the record header in the stream
    QByteArrayView data;                   // valid until the iterator moves on
    const std::vector<qsizetype> *continuations = nullptr; // offsets in data where each CONTINUE body begins
};

// Walks the records of a workbook stream from a given offset.
class RecordIterator
{
public:
    // stream must outlive the iterator. Throws Exception when start lies outside the stream.
    RecordIterator(QByteArrayView stream, qsizetype start);
    // Moves to the next record; false at the end of the stream. Throws Exception when a record
    // header or body is cut off by the end of the stream.
    bool next(Record &record);

private:
    QByteArrayView m_stream;
    qsizetype m_pos = 0;
    QByteArray m_merged;
    std::vector<qsizetype> m_continuations;
};

// Text encoding of the 8-bit strings of BIFF5 files, from the CODEPAGE record.
class CodePage
{
public:
    // The regional 8-bit code page until set: BIFF5 files without a CODEPAGE record were written in it.
    CodePage();
    // Selects the code page; false when no decoder exists for it (the previous one stays).
    bool set(int codePage);
    int value() const { return m_codePage; }
    QString decode(QByteArrayView bytes) const;

private:
    int m_codePage = 0;
    QByteArray m_name;
};

// A ByteReader over one record that also reads BIFF strings, taking the option byte that starts each
// CONTINUE body in the middle of a string's characters into account.
class RecordReader : public ByteReader
{
public:
    RecordReader(const Record &record, bool biff8, const CodePage *codePage)
        : ByteReader(record.data), m_continuations(record.continuations), m_biff8(biff8), m_codePage(codePage) {}

    // A string with a 16-bit character count (XLUnicodeString in BIFF8, 8-bit text in BIFF5).
    QString string16();
    // A string with an 8-bit character count (ShortXLUnicodeString in BIFF8, 8-bit text in BIFF5).
    QString string8();
    // An SST entry (XLUnicodeRichExtendedString): the characters, with formatting runs and phonetic
    // data skipped.
    QString richExtendedString();

private:
    QString unicodeCharacters(int count, std::uint8_t flags);
    QString characters(int count, std::uint8_t flags);
    // The characters after a count already read: in BIFF8 the option byte comes first.
    QString countedString(int count);
    bool atContinuation() const;
    qsizetype nextContinuation() const;

    const std::vector<qsizetype> *m_continuations;
    bool m_biff8;
    const CodePage *m_codePage;
};

// The number an RK value stands for.
double decodeRk(std::uint32_t rk);

} // namespace Biff
