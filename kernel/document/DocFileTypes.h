#pragma once

#include <QCoreApplication>
#include <QStringList>

class AbstractDoc;

// The file types of one document kind: suffixes and file-dialog filters for
// opening and saving. Kind 0 (transcription) opens projects and the audio
// formats and saves projects; with audioOnly it lists the audio formats
// alone. Kind 1 and other kinds have no file types.
class DocFileTypes
{
    Q_DECLARE_TR_FUNCTIONS(AbstractDoc)
public:
    DocFileTypes(int kind, bool audioOnly);

    QStringList openSuffixes;
    QStringList openFilters;
    QStringList saveSuffixes;
    QStringList saveFilters;
};

// A new document of the kind: 0 transcription, 1 sound document, null for
// any other kind.
AbstractDoc* createDoc(int kind);

// The first kind (0, then 1) whose save suffixes (saveSuffixes) or open
// suffixes contain the suffix, ignoring case; false when none does.
bool docKindForSuffix(const QString& suffix, bool saveSuffixes, int& kind);
