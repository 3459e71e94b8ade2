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
    Score           the score of the active view (_activeScore, _Score_...),
                    opening score files and closing the active one
    System, Staff, Voice, NoteObj
                    its systems, staves, voices and note objects
    XmlNode         the active score's XML tree and embedded files (_rootNode,
                    _get..., _selectedNode, _readInternalFile)
    Selection       the active view's selection (_curSelection, _setSelection)
    View            moving the active view to a page or system (_displayGoto)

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


class _Handle:
    """A model object behind a module handle. A handle of a system, stave,
    voice or note object taken before any of these was deleted counts as
    gone: the functions then answer with their defaults (fetch new handles
    after such edits). A score's handle stays valid while its score is open.
    isNull() only tells about the handle's own None."""

    def __init__(self, handle):
        self._h = handle

    def isNull(self):
        return self._h is None

    def handle(self):
        return self._h


class Score(_Handle):
    """A score: its systems, its file path and its undo step."""

    @staticmethod
    def active():
        """The score of the active view, or None."""
        handle = zovadav._activeScore()
        return None if handle == 0 else Score(handle)

    def nSystems(self):
        return zovadav._Score_nSystems(self._h)

    def nPages(self):
        return zovadav._Score_nPages(self._h)

    def system(self, i):
        """System i (0 .. nSystems() - 1); a null System outside."""
        return System(zovadav._Score_system(self._h, int(i)))

    def systems(self):
        return [self.system(i) for i in range(self.nSystems())]

    def title(self):
        """The file path the score was last read from or saved to."""
        return zovadav._Score_title(self._h, 0)

    def voiceList(self):
        """The descriptions of the score's stave layouts, in order."""
        return zovadav._Score_voiceList(self._h)

    def isUsingAutoPlacement(self):
        return zovadav._Score_isUsingAutoPlacement(self._h) != 0

    @staticmethod
    def open(path):
        """Opens a score file as a new document, which the host then shows;
        True when it holds a score."""
        return zovadav._openScore(str(path)) == 1

    @staticmethod
    def closeActive():
        """Asks the host to close the active view's document; the host decides."""
        zovadav._closeActiveScore()

    def write(self, path, currentFormat=True):
        """Saves a copy; the document keeps its path and modified state."""
        zovadav._Score_write(self._h, str(path), 1 if currentFormat else 0)

    def read(self, path):
        """Replaces the score's content by that of a score file and shows it.
        A file that cannot be read leaves the score as it was. Handles of
        systems, staves, voices, note objects and XML nodes taken before are
        gone afterwards either way; the score's own handle stays. Without an
        undo step of the run (registerUndo) the undo history is emptied,
        since its steps belong to the content replaced, and the document
        counts as changed until it is saved."""
        zovadav._Score_read(self._h, str(path))

    def replaceUndoable(self, path):
        """As read, and the whole undo and redo history goes with the old
        content, the run's own undo step included: the replacement cannot be
        undone."""
        zovadav._Score_replaceUndoable(self._h, str(path))

    def exportGraphics(self, path, page=0, resolution=96, quality=-1):
        """One page as SVG (".svg") or raster image, or the whole score as PDF
        (".pdf"), drawn by the view that shows the score; True when written."""
        return zovadav._Score_exportGraphics(self._h, str(path), 0, int(page), int(resolution), 0,
                                             int(quality)) == 1

    def deleteTaggedGraphics(self, tag):
        """Deletes every graphic object of the score tagged "high-low"."""
        zovadav._Score_deleteTaggedGraphics(self._h, str(tag))

    def registerUndo(self, name):
        """Opens the run's undo step: all later changes of the run undo as
        one step of this name (a later call keeps the first name). The name
        "@" alone empties the undo and redo history instead."""
        zovadav._Score_registerUndo(self._h, str(name))


class System(_Handle):
    """A system: its staves, attributes and bar numbering."""

    def nStaves(self):
        return zovadav._System_nStaves(self._h)

    def staff(self, i):
        return Staff(zovadav._System_staff(self._h, int(i)))

    def staves(self):
        return [self.staff(i) for i in range(self.nStaves())]

    def staffIndexFromDescr(self, description):
        """The index of the first stave with this layout description, -1 when none."""
        return zovadav._System_staffIndexFromDescr(self._h, str(description))

    def attributes(self):
        """tempo, beamGrouping, pageBreak, leftIndent, rightIndent,
        bracketColor (0x00BBGGRR), justified, instrNotation, and the single-mode
        values (keys ending in Single) where they differ from their main value."""
        return zovadav._System_getAttributes(self._h)

    def setAttributes(self, attributes):
        """Sets the keys given (ints in their ranges; others are skipped):
        tempo 10..720, beamGrouping 0..4, indents -1..99, bracketColor
        0..0xFFFFFF, the flags 0 or 1. A main key sets its single-mode value
        too, unless that is given as well."""
        zovadav._System_setAttributes(self._h, dict(attributes))

    def barCount(self):
        """{"nAdd": added to the first bar number, "reset": numbering restarts here}."""
        return zovadav._System_getBarCount(self._h)

    def setBarCount(self, barCount):
        """nAdd -999..999 and reset 0 or 1; all systems are renumbered."""
        zovadav._System_setBarCount(self._h, dict(barCount))


class Staff(_Handle):
    """A stave: its voices and default time signature."""

    def nVoices(self):
        return zovadav._Staff_nVoices(self._h)

    def voice(self, i):
        return Voice(zovadav._Staff_voice(self._h, int(i)))

    def voices(self):
        return [self.voice(i) for i in range(self.nVoices())]

    def defMeter(self):
        """The bar length of the default time signature in 1/1024 whole notes."""
        return zovadav._Staff_defMeter(self._h)

    def setColor(self, color):
        """The stave's colour as 0x00BBGGRR."""
        zovadav._Staff_setColor(self._h, int(color))


class Voice(_Handle):
    """A voice: its note objects in order."""

    def nNoteObjs(self):
        return zovadav._Voice_nNoteObjs(self._h)

    def noteObj(self, i):
        return NoteObj(zovadav._Voice_noteObj(self._h, int(i)))

    def noteObjs(self):
        return [self.noteObj(i) for i in range(self.nNoteObjs())]


class NoteObj(_Handle):
    """A note object: chord, rest, clef, key or time signature, barline, ..."""

    REST, CHORD, CLEF, KEY, METER, BARLINE, IMPLICIT_BARLINE, PAGE_BACKGROUND, HARMONY = range(9)

    def type(self):
        """One of the type codes above; -1 for no object."""
        return zovadav._NoteObj_type(self._h)

    def nHeads(self):
        """The number of heads of a chord, 0 for anything else."""
        return zovadav._NoteObj_nHeads(self._h)

    def chromaticPitch(self, head=0):
        """The MIDI pitch of a head, the stave's transposition included."""
        return zovadav._NoteObj_chromaticPitch(self._h, int(head))

    def curKey(self):
        """The key in effect, in fifths (negative: flats)."""
        return zovadav._NoteObj_curKey(self._h)

    def implBarline(self):
        """The implicit barline linked to the object, or None."""
        handle = zovadav._NoteObj_implBarline(self._h)
        return None if handle == 0 else NoteObj(handle)

    def setColor(self, color):
        """The object's colour as 0x00BBGGRR."""
        zovadav._NoteObj_setColor(self._h, int(color))

    def nDrawObjs(self):
        return zovadav._NoteObj_nDrawObjs(self._h)

    def drawObj(self, i):
        """Graphic object i as a dictionary ("type" names its kind), or None."""
        result = zovadav._NoteObj_drawObj(self._h, int(i))
        return None if result == 0 else result

    def addDrawObj(self, description):
        zovadav._NoteObj_addDrawObj(self._h, dict(description))

    def replaceDrawObj(self, i, description):
        """A dictionary the kind refuses leaves the old object in place."""
        zovadav._NoteObj_replaceDrawObj(self._h, int(i), dict(description))

    def deleteDrawObj(self, i):
        zovadav._NoteObj_deleteDrawObj(self._h, int(i))

    def diatonicPitch(self, head=0):
        """(step, alteration) of a head."""
        return zovadav._NoteObj_diatonicPitch(self._h, int(head))

    def posX(self, withShift=True):
        """The x position in staff spaces."""
        return zovadav._NoteObj_posX(self._h, 1 if withShift else 0)

    def duration(self):
        """(numerator, denominator, bars): the duration in whole notes as a
        fraction (a time signature gives its own), bars for a multi-bar rest."""
        return zovadav._NoteObj_duration(self._h)

    def time(self, units=4):
        """The start within the system in units per whole note (4: quarters)."""
        return zovadav._NoteObj_time(self._h, int(units))


class XmlNode(_Handle):
    """An element of the active score's XML tree: the score in the form of
    the score file's "score.xml", kept in step with the score. Reading only.
    Names, attributes and texts are str. A node taken before the tree was
    changed (any edit rewrites the part of the tree it touches) counts as
    gone: it answers "", {} and 0 and leads nowhere. Fetch nodes again after
    changing the score."""

    @staticmethod
    def root():
        """The top element "score" of the active score (the tree is built on
        first use); a null node without an active score."""
        return XmlNode(zovadav._rootNode())

    @staticmethod
    def ofNoteObj(system, staff, voice, obj):
        """The element of one note object of the active score, by indexes;
        a null node when there is none or the tree is not built yet."""
        return XmlNode(zovadav._selectedNode(int(system), int(staff), int(voice), int(obj)))

    def name(self):
        return zovadav._getName(self._h)

    def attributes(self):
        """A new dictionary of the element's attributes, name -> value."""
        return zovadav._getAttributes(self._h)

    def text(self):
        """The element's first text; "" without one."""
        return zovadav._getText(self._h)

    def parent(self):
        """The parent element; a null node at the top."""
        return XmlNode(zovadav._getParentNode(self._h))

    def nChildren(self):
        """The number of child elements."""
        return zovadav._getChildNodeCount(self._h)

    def child(self, i):
        """Child element i (0 .. nChildren() - 1); a null node outside."""
        return XmlNode(zovadav._getChildNodeI(self._h, int(i)))

    def children(self):
        return [self.child(i) for i in range(self.nChildren())]

    def childNamed(self, name, i=0):
        """The i-th child element of that name; a null node when there is none."""
        return XmlNode(zovadav._getChildNode(self._h, str(name), int(i)))

    @staticmethod
    def internalFile(name):
        """The bytes of a file embedded in the active score (a picture, for
        one), found by either of its names; raises when no file has the name."""
        return zovadav._readInternalFile(str(name))


class View:
    """The active score view."""

    @staticmethod
    def showPage(page):
        """Brings page (from 0) into sight and puts the cursor at its start:
        the first object with a duration of the page's first system."""
        zovadav._displayGoto(int(page), 1)

    @staticmethod
    def showSystem(system):
        """Puts the cursor at the start of system (from 0) and brings it into sight."""
        zovadav._displayGoto(int(system), 0)


class Selection:
    """The active view's selection as two positions (system, staff, voice,
    object): where it starts and where it ends."""

    @staticmethod
    def get():
        """((start), (end)), or None without an active view."""
        selection = zovadav._curSelection()
        return None if selection == 0 else selection

    @staticmethod
    def set(start, end=None):
        """Sets the selection (a cursor when end is left out); positions that
        do not fit the score are corrected by the view."""
        start = tuple(start)
        zovadav._setSelection((start, tuple(end) if end is not None else start))
