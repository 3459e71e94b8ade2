/*
 * Looks an error text up with itself as the key, so a text without a translation comes back
 * unchanged.
 */
#include "utility/SystemErrorText.h"

#include <QCoreApplication>
#include <QFileDevice>

namespace VezEdaviv {

QString systemErrorText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Held in a variable because constData() only points into it.
    const QByteArray source = text.toUtf8();
    return QCoreApplication::translate("QIODevice", source.constData());
}

QString systemErrorText(const QFileDevice& file)
{
    return systemErrorText(file.errorString());
}

} // namespace VezEdaviv
