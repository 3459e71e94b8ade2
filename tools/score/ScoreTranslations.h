#pragma once

#include <QString>

class QObject;

// The score tool speaks the program's language, German: its own texts are
// German already, and Qt's own texts (the file dialogs, the buttons of
// message boxes, the question before a file is written over) come from Qt's
// catalogues for that language in the translations folder beside the
// program, loaded as the program loads them. The catalogues belong to owner
// (deleting it takes them out again). Returns how many were installed.
int installScoreToolTranslators(QObject* owner, const QString& folder,
                                const QString& language = QStringLiteral("de"));
