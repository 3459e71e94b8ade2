#pragma once

#include "zoreduv_global.h"

#include <QString>

class ZoreduvImpl;

// Entry point of the score library. The facade holds no data of its own:
// every instance forwards to the one library-wide implementation. The first
// instance of the process creates it, the last one destroys it. Create and
// destroy instances on the GUI thread only.
class ZOREDUV_EXPORT Zoreduv
{
public:
    // The library's special folders.
    enum SpecialDir {
        SpecialDirUser = 0,          // the user's folder
        SpecialDirAppData = 1,       // writable application data
        SpecialDirConfigData = 2,    // configuration data below the user's folder
        SpecialDirBackups = 3,       // automatic backups
        SpecialDirPythonHome = 4,    // home of the Python installation
        SpecialDirScriptExtRoot = 5  // root of the Python extension scripts ("py-ext")
    };

    Zoreduv();
    explicit Zoreduv(const QString& language);
    Zoreduv(const QString& language, const QString& pluginsDir);
    Zoreduv(const Zoreduv& other);
    ~Zoreduv();

    // Assigning one facade to another changes nothing.
    Zoreduv& operator=(const Zoreduv& other);

    // The name of the creating software that saved scores carry.
    QString encodingSoftware() const;
    void setEncodingSoftware(const QString& software);

    // One of the six special folders (no trailing slash); empty for an
    // unknown number, which setSpecialDir ignores.
    QString specialDir(int dir) const;
    void setSpecialDir(int dir, const QString& path);

    // The language and plug-in folder the library was created with.
    QString language() const;
    QString pluginsDir() const;

    // Duration step of an integer note value: the number of halvings down
    // to 1 (1 gives 0, 4 gives 2, 128 gives 7), at most 8; 0 for n <= 1.
    static int intDurToStep(int n);

    // The library's version text.
    static QString version();

    // Number of living facade instances (0 when the library is not set up).
    static int instanceCount() { return ms_nNumInst; }

private:
    void attach(const QString& language, const QString& pluginsDir);

    static ZoreduvImpl* ms_pImpl;
    static int ms_nNumInst;
};
