#pragma once

class QObject;

// Installs the application's wheel filter (wheel events never reach combo
// boxes, spin boxes, sliders or tab bars) as a child of owner. The toolkit's
// wheel filter is not built yet: until then nothing is installed.
void installWheelFilter(QObject* owner);
