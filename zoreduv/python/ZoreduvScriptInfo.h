#pragma once

#include "zoreduv_global.h"

#include <QIcon>
#include <QString>

// A script's title, description and icon, found without running it: from an
// information file beside it (Name.info), an XML information block or a
// ">>> title ... <<<" header inside it, and the library's script icon of its
// name in its folder (ZoreduvImpl::scriptIcon). All three outputs are always
// set (empty texts and a null icon when nothing is found or no library lives).
ZOREDUV_EXPORT void scriptDescription(const QString& path, QString& title, QString& description, QIcon& icon);

// The first help file beside a script that exists: Name-L, Name-<first two
// letters of L>, Name-en and Name, each as .html, .pdf, .chm (L the user
// interface language); empty when none exists.
ZOREDUV_EXPORT QString scriptHelpFile(const QString& path);

// The user interface language of the scripts ("de-DE" untranslated).
ZOREDUV_EXPORT QString scriptLanguage();
