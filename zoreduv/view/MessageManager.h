#pragma once

#include "zoreduv_global.h"

#include <QString>

class OpaqueWidget;
class QWidget;
class ZoreduvViewImpl;

// A short message in a framed box in the middle of the view: fades in,
// stays for two seconds and fades out, driven by the view's timer.
class ZOREDUV_EXPORT MessageManager
{
public:
    MessageManager(ZoreduvViewImpl* view, QWidget* host);
    virtual ~MessageManager();

    // Replaces a message still shown; the new one fades in from transparent.
    void showMessage(const QString& text);
    // Advances the fade (every timer tick); a message faded out is removed.
    void fade();
    bool isShowing() const { return m_message != nullptr; }
    // The message widget shown, or null (for the view and its tests).
    OpaqueWidget* message() const { return m_message; }
    QString text() const { return m_text; }

    const double m_fadeIn = 0.1;
    const double m_hold = 2.0;
    const double m_fadeOut = 0.5;

private:
    ZoreduvViewImpl* m_view;        // not owned
    QWidget* m_host;                // not owned
    OpaqueWidget* m_message = nullptr;
    QString m_text;
    double m_shownAt = 0.0;
};
