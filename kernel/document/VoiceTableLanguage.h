#pragma once

#include <QString>

// The language of the built-in arrangement files in a program without an
// application object (a tool): set before the first template is built. The
// application object's base language takes precedence; "de" unless set.
void setVoiceTableTemplateLanguage(const QString& language);
