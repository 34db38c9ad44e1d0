#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

// Writes fileName through a temporary file beside it that is renamed over it at the end: the file is
// replaced whole or not at all. write fills the device; an exception from it leaves any existing file
// untouched. Throws Exception "Не удалось записать файл <name>: <reason>" when the file cannot be written.
void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write);

