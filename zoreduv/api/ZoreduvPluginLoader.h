#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <QStringList>

class DezivudozInterface;
class RororizideraInterface;
class XpdfInterface;

// Finds the library's outside plug-ins (PDF display, MIDI import, Python
// bridge) in the
// plug-ins folder and keeps their interfaces. Only files of the expected
// names directly inside that folder are loaded; nothing is searched
// elsewhere. The PDF plug-in's instance is deleted with the loader; the
// others stay with Qt's plug-in loader.
class ZOREDUV_EXPORT ZoreduvPluginLoader
{
public:
    ZoreduvPluginLoader();
    ~ZoreduvPluginLoader();

    ZoreduvPluginLoader(const ZoreduvPluginLoader&) = delete;
    ZoreduvPluginLoader& operator=(const ZoreduvPluginLoader&) = delete;

    // Loads from `folder`, or from the folder "plugins" beside the program
    // when it is empty. `language` goes to the MIDI import plug-in.
    void load(const QString& folder, const QString& language);

    // The folder that was searched (canonical), empty when it does not exist.
    QString folder() const { return m_folder; }
    // One line per plug-in file that could not be loaded: its name and Qt's reason.
    QStringList errors() const { return m_errors; }

    XpdfInterface* xpdf() const { return m_xpdf; }
    DezivudozInterface* dezivudoz() const { return m_dezivudoz; }
    RororizideraInterface* rororizidera() const { return m_rororizidera; }

    // File name of a plug-in on this platform ("Dezivudoz" → "Dezivudoz.so").
    static QString pluginFileName(const QString& baseName);

private:
    QString m_folder;
    QStringList m_errors;
    XpdfInterface* m_xpdf = nullptr;            // owned through its virtual destructor
    DezivudozInterface* m_dezivudoz = nullptr;  // not owned
    RororizideraInterface* m_rororizidera = nullptr;  // not owned, kept for the process
};
