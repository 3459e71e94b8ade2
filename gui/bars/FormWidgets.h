#pragma once

// Builders for hand-written forms: every widget gets its object name at
// construction (help texts, settings and tests find the widgets by it).

#include "bars/HelpField.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace formwidgets {

// Any widget type, named at construction.
template <class W>
W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

inline QGroupBox* groupBox(QWidget* parent, const char* name, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

inline HelpField* helpField(QWidget* parent, const char* name, const QString& text)
{
    auto* field = new HelpField(parent);
    field->setObjectName(QLatin1String(name));
    field->setMinimumSize(16, 16);
    field->setHelpText(text);
    return field;
}

inline QRadioButton* radio(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

inline QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace formwidgets
