/*
 * Builds a minimal compound file by hand: a 512-byte header, then sector 0 holding the FAT, sector
 * 1 holding the directory, and the stream's data from sector 2 on. The le16 and le32 helpers write
 * every little-endian field, and utf16 writes the directory entry name.
 */
#include "TestCompoundFile.h"

// Keeps only the low 16 bits of v and writes the low byte first.
QByteArray le16(int v)
{
    QByteArray b(2, 0);
    b[0] = char(v & 0xFF);
    b[1] = char((v >> 8) & 0xFF);
    return b;
}

QByteArray le32(quint32 v)
{
    // The low half goes first, so le32(0x12345678) gives the bytes 78 56 34 12.
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

QByteArray utf16(const QString &s)
{
    QByteArray b;
    // Iterates UTF-16 code units, so a character outside the BMP yields two units.
    for (QChar c : s)
        b += le16(c.unicode());
    return b;
}

QByteArray compoundFile(const QString &streamName, QByteArray stream)
{
    // Short streams grow to 4096 bytes, the cutoff written at offset 56, so the stream sits in
    // regular sectors rather than a mini stream. The directory records this padded size, so a
    // 100-byte stream is reported as 4096.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), 0));
    const qsizetype streamSize = stream.size();
    // Rounds up to whole 512-byte sectors: 5000 bytes become 5120, which is ten sectors, while a
    // multiple of 512 gains nothing.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, 0));
    const int dataSectors = int(stream.size() / 512);

    QByteArray header(512, 0);
    auto put16 = [](QByteArray &b, int at, int v) { b.replace(at, 2, le16(v)); };
    auto put32 = [](QByteArray &b, int at, quint32 v) { b.replace(at, 4, le32(v)); };
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);          // FAT sectors
    put32(header, 48, 1);          // first directory sector
    put32(header, 56, 4096);       // mini stream cutoff
    put32(header, 60, 0xFFFFFFFE); // no mini FAT
    put32(header, 68, 0xFFFFFFFE); // no DIFAT sectors
    put32(header, 76, 0);          // the FAT is sector 0
    for (int i = 1; i < 109; ++i)
        put32(header, 76 + 4 * i, 0xFFFFFFFF);

    QByteArray fat(512, char(0xFF));
    put32(fat, 0, 0xFFFFFFFD);
    put32(fat, 4, 0xFFFFFFFE);
    // Chains data sector 2+i to 3+i and ends the last sector with the same end marker as the
    // directory chain; one 128-entry FAT sector describes at most 126 data sectors.
    for (int i = 0; i < dataSectors; ++i)
        put32(fat, 4 * (2 + i), i + 1 < dataSectors ? quint32(3 + i) : 0xFFFFFFFE);

    QByteArray directory(512, 0);
    auto entry = [&](int index, const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, 0);
        const QByteArray n = utf16(name) + le16(0);
        e.replace(0, n.size(), n);
        put16(e, 64, int(n.size()));
        e[66] = char(type);
        e[67] = 1; // black
        put32(e, 68, 0xFFFFFFFF);
        put32(e, 72, 0xFFFFFFFF);
        put32(e, 76, child);
        put32(e, 116, start);
        put32(e, 120, size);
        directory.replace(index * 128, 128, e);
    };
    // The root links to entry 1 as its child and has no chain or size of its own.
    entry(0, QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    entry(1, streamName, 2, 0xFFFFFFFF, 2, quint32(streamSize));
    for (int i = 2; i < 4; ++i) {
        QByteArray e(128, 0);
        put32(e, 68, 0xFFFFFFFF);
        put32(e, 72, 0xFFFFFFFF);
        put32(e, 76, 0xFFFFFFFF);
        directory.replace(i * 128, 128, e);
    }
    // This concatenation order fixes the sector numbers that the header (directory at 1) and entry
    // 1 (start at 2) point to.
    return header + fat + directory + stream;
}

