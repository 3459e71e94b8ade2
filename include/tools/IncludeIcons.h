#pragma once

#include <QIcon>
#include <QString>

// Source of the program's own icons once the GUI is up (the GUI's icon
// manager implements it and registers itself).
class IncludeIconProvider
{
public:
    virtual ~IncludeIconProvider() = default;
    virtual QIcon icon(const QString& name) = 0;
};

// Makes provider the process-wide include-icon provider (null: none).
void registerIncludeIconProvider(IncludeIconProvider* provider);

// The program's icon of that name: from the registered provider as
// "incl-" + name, otherwise ":/include/icons/" + name + ".png". A missing icon
// is a null icon.
QIcon loadIncludeIcon(const QString& name);
