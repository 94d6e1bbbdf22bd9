// Image-list files of batch runs: UTF-8 text, one image file name per line.
#pragma once

#include <QString>
#include <QStringList>

// Appends the names of the list file to names, in file order. Line feeds
// and carriage returns at the end of a line are removed and lines left
// empty are skipped; nothing checks that a name exists or is an image.
// False when the file cannot be opened.
bool ReadImageListFile(const QString& path, QStringList& names);
