#pragma once

#include "plugins/MIDMORPARAMS.h"

#include <QString>
#include <QtPlugin>

class QFile;
class QTemporaryFile;

// Interface of the outside MIDI import plug-in ("Dezivudoz"), which converts
// a MIDI file into a legacy score stream. The order of the virtual operations
// is the binary contract with the plug-in: never reorder them.
class DezivudozInterface
{
public:
    virtual ~DezivudozInterface() {}
    virtual void setLanguage(const QString& language) = 0;
    virtual QString version() const = 0;
    // Converts the MIDI file `in` into a legacy score stream written to `out`.
    virtual bool convert(QFile* in, MIDMORPARAMS* params, QTemporaryFile* out) = 0;
    // Text of the last failed conversion.
    virtual QString lastError() const = 0;
};

#define ZoreduvDezivudozInterface_iid "example.zovadav-software.Zoreduv.DezivudozInterface"
Q_DECLARE_INTERFACE(DezivudozInterface, ZoreduvDezivudozInterface_iid)
