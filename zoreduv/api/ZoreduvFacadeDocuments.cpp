// The facade's document members: each forwards to the library implementation.
#include "api/Zoreduv.h"

#include "api/ZoreduvImpl.h"
#include "base/ScoreStyleData.h"
#include "plugins/MIDMORPARAMS.h"

ZoreduvDoc* Zoreduv::createEmptyDoc(const QString& name)
{
    return ms_pImpl->createEmptyDoc(name);
}

ZoreduvDoc* Zoreduv::createDocFromTemplate(const QString& path)
{
    return ms_pImpl->createDocFromTemplate(path);
}

ZoreduvDoc* Zoreduv::openDoc(const QString& path, const QString& name)
{
    return ms_pImpl->openDoc(path, name);
}

ZoreduvDoc* Zoreduv::importMidiFile(const QString& path)
{
    // The short overload fills in the default import parameters, so both overloads run the same
    // import and differ only in who chooses the values.
    return ms_pImpl->importMidiFile(path, MIDMORPARAMS::importDefaults());
}

ZoreduvDoc* Zoreduv::importMidiFile(const QString& path, const MIDMORPARAMS& params)
{
    return ms_pImpl->importMidiFile(path, params);
}

ZoreduvPdfDoc* Zoreduv::openPdfDoc(const QString& path)
{
    return ms_pImpl->openPdfDoc(path);
}

ZoreduvDoc* Zoreduv::findDoc(const QString& path) const
{
    return ms_pImpl->findDoc(path);
}

void Zoreduv::closeDoc(ZoreduvAbstractDoc* doc)
{
    ms_pImpl->closeDoc(doc);
}

bool Zoreduv::saveDoc(ZoreduvDoc* doc, const QString& path, filetypezovadav kind, int* lossCount, bool keepPath,
                      bool noBackup)
{
    // The two -1 arguments are the system range. A negative first system stands for the whole
    // score, so this call and saveSystems share one implementation.
    return ms_pImpl->saveDoc(doc, path, kind, lossCount, keepPath, noBackup, -1, -1);
}

bool Zoreduv::saveSystems(ZoreduvDoc* doc, const QString& path, int first, int last, filetypezovadav kind,
                          int* lossCount, bool noBackup)
{
    // The caller has no say over keepPath here: it is fixed to true. The range goes through
    // unchecked, so a negative first would save the whole score instead of a part.
    return ms_pImpl->saveDoc(doc, path, kind, lossCount, true, noBackup, first, last);
}

bool Zoreduv::saveSingle(ZoreduvDoc* doc, const QString& path, filetypezovadav kind, int* lossCount, bool noBackup)
{
    // Unlike saveDoc, this save has neither a system range nor a keepPath choice, and goes to an
    // implementation member of its own.
    return ms_pImpl->saveSingle(doc, path, kind, lossCount, noBackup);
}

QString Zoreduv::mkExtractSingleDefaultName(ZoreduvDoc* doc) const
{
    return ms_pImpl->mkExtractSingleDefaultName(doc);
}

QList<ScoreStyleData> Zoreduv::docStyles() const
{
    return ms_pImpl->docStyles();
}
