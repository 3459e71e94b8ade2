#pragma once

class QPaintEvent;
class QWidget;

// Lets style-sheet backgrounds and borders appear on a plain QWidget
// subclass: call it from the widget's paintEvent.
void paintStyledBackground(QWidget* widget, QPaintEvent* event);
