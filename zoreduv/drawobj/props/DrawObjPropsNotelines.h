/*
 * Holds the pattern text of a note-lines object, empty until filled. The mixed state is stored in
 * the text itself, so code that reads it must check for STR_TRISTATE before using it as a pattern.
 */
#pragma once

#include "zoreduv_global.h"

#include <QString>

// Note-lines objects: the 11-character staff-line pattern text.
class ZOREDUV_EXPORT DrawObjPropsNotelines
{
public:
    static const QString STR_TRISTATE;   // "_TRISTATE__"

    QString text;

    DrawObjPropsNotelines();
    DrawObjPropsNotelines(const DrawObjPropsNotelines &other);
    DrawObjPropsNotelines(DrawObjPropsNotelines &&other) noexcept;
    DrawObjPropsNotelines &operator=(const DrawObjPropsNotelines &other);
    DrawObjPropsNotelines &operator=(DrawObjPropsNotelines &&other) noexcept;
    ~DrawObjPropsNotelines();

    DrawObjPropsNotelines &operator<<(const DrawObjPropsNotelines &other);
};
