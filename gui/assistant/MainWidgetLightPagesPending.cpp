// The controls of the assistant's work pages "Erkennung", "Noten",
// "Taktstriche", "Layout" and "Export" are not built yet: the pages stay
// empty and show nothing from the project.
#include "assistant/MainWidgetLight.h"

void MainWidgetLight::buildRecogPages(QWidget*, QWidget*, QWidget*) {}
void MainWidgetLight::setupRecogPages() {}
void MainWidgetLight::updateRecogPages() {}
void MainWidgetLight::buildExportPages(QWidget*, QWidget*) {}
void MainWidgetLight::setupExportPages() {}
void MainWidgetLight::updateExportPages() {}
