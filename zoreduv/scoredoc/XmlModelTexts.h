#pragma once

#include "zoreduv_global.h"

#include <QString>

// The decoded row texts of the score XML item models. Names and small values
// ("note", "x", "0", "true") repeat all over a score's tree; each such text is
// decoded once for the whole program and handed out as a string that needs no
// reference counting, so reading it from the model costs no more than reading
// a literal. Longer texts, and every new text once the store is full, are
// decoded for the caller alone. Safe to use from several threads.
class ZOREDUV_EXPORT XmlModelTexts
{
public:
    // Texts up to this many UTF-8 bytes are kept.
    static constexpr int MaxKeptLength = 15;
    // At most this many different texts are kept; the store is never emptied.
    static constexpr int MaxKeptCount = 1 << 16;

    // The decoded texts of two UTF-8 strings (null for none), looked up together.
    static void decode(const char* first, const char* second, QString& firstText, QString& secondText);
    // The number of texts kept so far.
    static int keptCount();
};
