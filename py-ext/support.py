# -*- coding: utf-8 -*-
"""Script-level classes over the embedded module "zovadav".

The score library runs this file in the main module of every script run,
after the start-up text and before the script, so everything defined here is
a global of every script. It is never imported and never run on its own.

The module functions (all named with a leading underscore) are the library's
binary interface; scripts should use the classes below instead:

    Ond             the program: version, folders, interface language
    Message         message boxes (_display)
    FileDialog      open and save dialogs (_askFileName)
    UserDialog      script dialogs described by dictionaries (_modalDialog)
    Clipboard       the clipboard's text (_setClipboard, _getClipboard)
    Settings        reading a settings file (_readQSettings)
    Notes           intervals between diatonic notes (_intervals)
    Midi            commands for the host's MIDI output (_midiOut)

Conventions of the module functions: texts are str (UTF-8); a call with
arguments of the wrong kind answers with the function's default (0, an empty
text, ...) and raises nothing; a handle is an opaque object that is valid only
during the run that made it.
"""

import zovadav


class Ond:
    """The program around the script."""

    @staticmethod
    def version():
        """The score library's version as a tuple of three ints."""
        return zovadav._ondVersion()

    @staticmethod
    def programDir():
        """The program's script folder, with a trailing "/"."""
        return zovadav._getProgramDir()

    @staticmethod
    def personalDataDir():
        """The user's personal data folder, with a trailing "/"."""
        return zovadav._getPersonalDataDir()

    @staticmethod
    def userDataDir():
        """The application's data folder, with a trailing "/"."""
        return zovadav._getUserDataDir()

    @staticmethod
    def locale():
        """The interface language, e.g. "de-DE"."""
        return zovadav._getLocale()


class Message:
    """Modal message boxes. show() returns the button that closed the box."""

    # icons
    NO_ICON, QUESTION, INFORMATION, WARNING, CRITICAL = 0, 1, 2, 3, 4
    # button sets
    OK, OK_CANCEL, YES_NO, YES_NO_CANCEL = 0, 1, 2, 3
    # results
    RESULT_CANCEL, RESULT_OK, RESULT_YES, RESULT_NO, RESULT_OTHER = 0, 1, 2, 3, -4

    @staticmethod
    def show(title, text, icon=0, buttons=0, default=0):
        """default: with OK_CANCEL 1 makes Cancel the default; with YES_NO 1
        makes No the default; with YES_NO_CANCEL 1 No and 2 Cancel."""
        return zovadav._display(str(title), str(text), int(icon), int(buttons), int(default))

    @staticmethod
    def info(title, text):
        return Message.show(title, text, Message.INFORMATION, Message.OK)

    @staticmethod
    def ask(title, text, defaultNo=False):
        """True when the user answers Yes."""
        answer = Message.show(title, text, Message.QUESTION, Message.YES_NO, 1 if defaultNo else 0)
        return answer == Message.RESULT_YES


class FileDialog:
    """The platform's open and save dialogs.

    filters is a list of (description, pattern) pairs, e.g.
    [("Scores", "*.zrdx"), ("All files", "*")]."""

    @staticmethod
    def _ask(write, title, path, fileName, filters, defaultFilter):
        description = {"write": 1 if write else 0, "title": title, "path": path,
                       "fileName": fileName, "defExt": defaultFilter}
        flat = []
        for text, pattern in filters or []:
            flat.extend([text, pattern])
        description["filter"] = flat
        if zovadav._askFileName(description):
            return description["pathName"]
        return None

    @staticmethod
    def open(title="", path="", filters=None, defaultFilter=""):
        """The chosen file's path, or None when cancelled."""
        return FileDialog._ask(False, title, path, "", filters, defaultFilter)

    @staticmethod
    def save(title="", path="", fileName="", filters=None, defaultFilter=""):
        """The chosen file's path, or None when cancelled."""
        return FileDialog._ask(True, title, path, fileName, filters, defaultFilter)


class UserDialog:
    """A dialog described by nested dictionaries.

    Build the elements with the helpers below, then run():

        name = UserDialog.edit("Name", width=20)
        count = UserDialog.edit("3", min=1, max=10)
        dialog = UserDialog("Title", UserDialog.vBox([UserDialog.label("Name:"), name, count]))
        if dialog.run():
            print(name["value"], count["value"])

    After OK the entered values stand in the elements' "value" items."""

    def __init__(self, caption, content=None, help=None, helpFile=None, timeout=0):
        self.description = {"caption": caption}
        if content is not None:
            self.description["content"] = content
        if help:
            self.description["help"] = help
        if helpFile:
            self.description["chm"] = helpFile
        if timeout:
            self.description["timeout"] = int(timeout)

    def run(self):
        """True when the user confirmed the dialog."""
        return zovadav._modalDialog(self.description) == 1

    @staticmethod
    def hBox(children, text="", padding=0):
        return {"type": "hBox", "content": list(children), "text": text, "padding": padding}

    @staticmethod
    def vBox(children, text="", padding=0):
        return {"type": "vBox", "content": list(children), "text": text, "padding": padding}

    @staticmethod
    def label(text, width=1):
        return {"type": "label", "text": text, "width": width}

    @staticmethod
    def edit(value="", width=5, min=None, max=None, readonly=False, sel=None):
        element = {"type": "edit", "value": value, "width": width}
        if min is not None:
            element["min"] = int(min)
        if max is not None:
            element["max"] = int(max)
        if readonly:
            element["readonly"] = "true"
        if sel is not None:
            element["sel"] = (int(sel[0]), int(sel[1]))
        return element

    @staticmethod
    def combo(items, value=0, width=5):
        return {"type": "combo", "items": list(items), "value": value, "width": width}

    @staticmethod
    def check(text, value=False, width=1):
        return {"type": "check", "text": text, "value": 1 if value else 0, "width": width}

    @staticmethod
    def radio(items, value=0, text="", joinPrevious=False):
        """joinPrevious: the buttons exclude those of the radio group before."""
        return {"type": "radioExt" if joinPrevious else "radio", "items": list(items), "value": value,
                "text": text}


class Clipboard:
    """The clipboard's text."""

    @staticmethod
    def setText(text):
        zovadav._setClipboard(str(text))

    @staticmethod
    def text():
        """The clipboard's text, or None when it holds none."""
        try:
            return zovadav._getClipboard()
        except SystemError:
            return None


class Settings:
    """A settings file read as nested dictionaries: keys with their values,
    groups as dictionaries of their own."""

    @staticmethod
    def read(location):
        return zovadav._readQSettings(str(location))


class Notes:
    """Diatonic notes as (step, alteration): step counts seven per octave,
    alteration in semitones (-1 flat, 1 sharp)."""

    # interval modifications as _intervals gives them
    DIMINISHED, MINOR, PERFECT, MAJOR, AUGMENTED = -2, -1, 0, 1, 2

    @staticmethod
    def intervals(notes):
        """(step, modification) from the first note to each following one;
        an empty tuple for fewer than two notes."""
        result = zovadav._intervals([tuple(note) for note in notes])
        return result if result != 0 else ()


class Midi:
    """Commands for the host's MIDI output; their meaning is the host's."""

    @staticmethod
    def send(command, value1=0, value2=0, value3=0):
        zovadav._midiOut(int(command), int(value1), int(value2), int(value3))
