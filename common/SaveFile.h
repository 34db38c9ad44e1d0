#pragma once

#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

// Writes fileName through a temporary file beside it that is renamed over it at the end: the file is
// replaced whole or not at all. write fills the device; an exception from it leaves any existing file
// untouched. Throws Exception "Не удалось записать файл <name>: <reason>" when the file cannot be written.
void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write);

// One file of a set written by saveFilesWhole.
struct TFileToSave
{
    QString fileName;
    std::function<void(QIODevice &)> write;
};
// Writes every file of files, all or none: each is written to a temporary file beside it first and
// the temporaries are renamed over the names only once all are written. Should a rename fail, the
// files already replaced get their former content back (or are removed when they were new). A name
// that is a symbolic link is replaced as a link, never written through. Throws Exception as
// saveFileWhole does.
void saveFilesWhole(const std::vector<TFileToSave> &files);
