#pragma once

#include "VirtualScreen.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class Gui;
class RecogDoc;
class RecogView;
class RecogViewGuiData;

namespace guitest {

// Writes the two-voice recording of the pipeline tests as
// folder/zweistimmig.wav and the project the pipeline makes of it as
// folder/zweistimmig.ondprj (its path in *project), saved with the view
// state of the main program in recognition mode; adjust may change that
// state before it is saved. False with *error when anything fails.
bool writePipelineProject(const QString& folder, QString* project, QString* error,
                          const std::function<void(RecogViewGuiData&)>& adjust = {});

// Lets the event loop run (QTest::qWait) until done holds or timeoutMs
// passed; whether done holds at the end.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000);

// Sizes the main window as on a desktop screen: with both docks beside it
// the transcription view of the default window leaves the carpet and the
// strips too narrow to aim at.
void giveDesktopRoom(Gui& gui);

// Opens project in the program's main window out of the wizard (sized by
// giveDesktopRoom) and waits
// until its view can edit and no edit step is finishing; the document and
// the view in *doc and *view.
::testing::AssertionResult openForEditing(Gui& gui, const QString& project, RecogDoc** doc, RecogView** view);

// A show helper of the program on a virtual screen with the pipeline-made
// project, written into a folder of its own that is also the helper's home;
// the helper ends with the object, before the screen.
class ProjectOnScreen
{
public:
    ProjectOnScreen() = default;
    ~ProjectOnScreen();
    ProjectOnScreen(const ProjectOnScreen&) = delete;
    ProjectOnScreen& operator=(const ProjectOnScreen&) = delete;

    // Writes the project, starts the screen on a display of the range and
    // the helper with the project's path; false with *error.
    bool start(const QString& helper, int firstDisplay, int lastDisplay, QString* error);

    // Waits for the helper to print marker (at most a minute on a busy
    // machine); *out holds what it printed, the failure text its error output.
    ::testing::AssertionResult waitForOutput(const QByteArray& marker, QByteArray* out);

    const testsupport::VirtualScreen& screen() const { return m_screen; }
    QProcess& program() { return m_program; }

private:
    QTemporaryDir m_dir;
    testsupport::VirtualScreen m_screen;
    QProcess m_program;
};

} // namespace guitest
