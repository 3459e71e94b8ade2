// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and two
// tones typed into its transcription view:
//   tone_entry_show_helper <project file>
// Once the window shows, the view gets the keyboard, the key layout is
// "CDEFGAH", the tone cursor goes to
// the first quarter of voice 0 where no tone of the voice begins (nor a
// quarter later), and "C" and "E" are typed. Prints "typed <n>" with the
// number of tones that came in, then runs until it is ended.
#include "ShowHelperMain.h"

#include <QKeyEvent>

namespace {

bool toneEntryHelperBeginsAt(const RecogDoc& doc, int voice, CFraction p)
{
    for (const RecogTone& t : doc.result().tones.value(voice)) {
        if (t.quantBegin == p)
            return true;
    }
    return false;
}

void toneEntryHelperType(QWidget* target, int key)
{
    const QString text(QChar(key).toLower());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char** argv)
{
    bool configured = false;
    return showhelper::run(argc, argv, "tone_entry_show_helper", [&](Gui& gui, MainWindow* window, RecogDoc* doc) {
        EditManager* edit = gui.editManager();
        if (!configured) {
            EditManagConfig config = edit->config();
            config.inputScale = QStringLiteral("CDEFGAH");
            edit->setConfig(config);
            configured = true;
        }
        RecogView* view = showhelper::editableView(gui, doc);
        if (!view)
            return false;
        window->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
        if (!view->hasFocus())
            return false;
        const CFraction quarter(1, 4);
        CFraction at(0, 1);
        while (at + quarter + quarter <= doc->voiceChords().scoreEnd
               && (toneEntryHelperBeginsAt(*doc, 0, at) || toneEntryHelperBeginsAt(*doc, 0, at + quarter)))
            at += quarter;
        RecogSel cursor;
        cursor.anchorVoice = 0;
        cursor.position = at;
        view->setSelection(cursor, false);
        const int before = doc->result().tones.value(0).size();
        toneEntryHelperType(view, Qt::Key_C);
        toneEntryHelperType(view, Qt::Key_E);
        std::printf("typed %d\n", doc->result().tones.value(0).size() - before);
        std::fflush(stdout);
        return true;
    });
}
