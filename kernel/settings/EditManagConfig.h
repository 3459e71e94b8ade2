#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

class QSettings;

// The edit manager's settings record (group "gui/editManager", sub-group
// "config"): the key layout of note input and the use of the Shift keys.
struct EditManagConfig
{
    // Note-input key layout: seven upper-case letters, the i-th entering the
    // i-th step of C D E F G A B. One of inputScales().
    QString inputScale;
    // false: either Shift key raises the entered note by an octave; true: the
    // left one lowers it, the right one raises it.
    bool leftRightShift = true;

    // Sets the language's default layout (the first layout when the
    // translation names none of them) and leftRightShift true.
    EditManagConfig();

    // The six layouts: "CDEFGAH", "CDEFGAB", "DRMFSLT", "QWERTZU", "QWERTYU", "AZERTYU".
    static QStringList inputScales();
    // The layout the user-interface language prefers.
    static QString defaultInputScale();

    // Reads (write = false) or writes the record in sub-group subGroup of
    // settings, whose component group is already open. A stored layout that
    // is not one of the six reads as the first layout.
    void serialize(QSettings& settings, const QString& subGroup, bool write);

    bool operator==(const EditManagConfig& other) const;
    bool operator!=(const EditManagConfig& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(EditManagConfig)
