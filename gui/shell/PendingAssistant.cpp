/*
 * Builds a page with a centred, wrapped text and one button that triggers the document manager's
 * open action.
 */
#include "shell/PendingAssistant.h"

#include "managers/GuiDocManager.h"
#include "shell/Gui.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* createAssistantPlaceholder(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("assistantPlaceholder"));
    auto* layout = new QVBoxLayout(page);
    // The stretches of 1 above and 2 below place the content above the middle: of 300 spare
    // pixels, 100 go above and 200 below.
    layout->addStretch(1);
    auto* text = new QLabel(QObject::tr("Öffnen Sie eine Aufnahme, um daraus ein neues Projekt zu erstellen, "
                                        "oder ein vorhandenes Projekt."),
                            page);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* button = new QPushButton(QObject::tr("Neues Projekt aus Audio-Datei"), page);
    button->setObjectName(QStringLiteral("buNewProject"));
    button->setProperty("mainButton", true);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    // With the page as context the connection ends when the page is destroyed. Gui is looked up at
    // the click, so it need not exist when the page is built.
    QObject::connect(button, &QPushButton::clicked, page, []() {
        Gui* gui = Gui::instance();
        if (gui && gui->guiDocManager())
            gui->guiDocManager()->action(GuiDocManager::ActOpen)->trigger();
    });
    return page;
}
