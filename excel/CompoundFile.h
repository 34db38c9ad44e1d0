#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A compound file (the OLE2 container of .xls files), read from memory.
class CompoundFile
{
public:
    // Parses the container's directory. Throws Exception naming sourceName when content is not a
    // readable compound file.
    CompoundFile(const QByteArray &content, const QString &sourceName);
    ~CompoundFile();
    CompoundFile(const CompoundFile &) = delete;
    CompoundFile &operator=(const CompoundFile &) = delete;

    // Names of the streams and storages in the root storage, in directory order.
    QStringList rootNames() const;
    // True when the root storage holds an entry of that name (compared without regard to case).
    bool contains(const QString &name) const;
    // The whole content of the root-level stream of that name (compared without regard to case).
    // Throws Exception naming the source and the stream when it is missing or cannot be read; a stream
    // never exceeds the container's own size.
    QByteArray readStream(const QString &name) const;

    // True when data begins with the compound-file signature.
    static bool hasSignature(QByteArrayView data);

private:
    QByteArray m_content; // shared with the memory input, which does not copy it
    QString m_sourceName;
    void *m_infile = nullptr; // GsfInfile *
};
