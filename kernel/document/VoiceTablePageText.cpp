#include "document/VoiceTablePageText.h"

#include <QCoreApplication>

// Waits for the score library's drawing objects; see the header.
QString findTemplateVoicesText(ZoreduvDoc& /*doc*/, const QString& /*marker*/)
{
    return QString();
}

bool insertTemplateVoicesText(ZoreduvDoc& /*doc*/, const QString& /*text*/, QString& error)
{
    error = QCoreApplication::translate("VoiceTable",
                                        "Vorlagen mit Stimmdaten können noch nicht gespeichert werden: "
                                        "die Partiturbibliothek kennt noch keine Textobjekte.");
    return false;
}
