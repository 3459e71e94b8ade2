#pragma once

#include <QString>

class QFileDevice;

namespace VezEdaviv {

// A system error text (QFileDevice::errorString and the like) for a message
// in the program's language. Qt writes the common file errors ("No such file
// or directory", "Permission denied", "No space left on device", "Too many
// open files", "Unknown error") in English whatever catalogue is loaded;
// these are translated through Qt's own catalogue (context "QIODevice") when
// the program loaded it. Any other text comes from the C library in the
// language of the user's system and stays as it is.
QString systemErrorText(const QString& text);
QString systemErrorText(const QFileDevice& file);

} // namespace VezEdaviv
