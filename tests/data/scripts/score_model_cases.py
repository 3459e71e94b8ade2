# -*- coding: utf-8 -*-
# The module's score model functions on the active score, one case per run:
# the case is the first argument, its result goes to result.txt in the
# personal data folder as a JSON list of one item.
import json
import sys
import zovadav


def call(function, *args):
    # The result, or the name of the exception the call raised.
    try:
        result = function(*args)
    except Exception as error:
        return 'raised ' + type(error).__name__
    if result is None:
        return 'none'
    if isinstance(result, tuple):
        return list(result)
    if isinstance(result, (int, float, str, dict, list)):
        return result
    return 'handle'


def describe_object(obj):
    heads = zovadav._NoteObj_nHeads(obj)
    barline = zovadav._NoteObj_implBarline(obj)
    return {'type': zovadav._NoteObj_type(obj),
            'duration': list(zovadav._NoteObj_duration(obj)),
            'time': zovadav._NoteObj_time(obj, 8),
            'key': zovadav._NoteObj_curKey(obj),
            'pitches': [zovadav._NoteObj_chromaticPitch(obj, h) for h in range(heads)],
            'steps': [list(zovadav._NoteObj_diatonicPitch(obj, h)) for h in range(heads)],
            'x': [zovadav._NoteObj_posX(obj, 0), zovadav._NoteObj_posX(obj, 1)],
            'barline': 0 if barline == 0 else zovadav._NoteObj_type(barline),
            'drawObjs': zovadav._NoteObj_nDrawObjs(obj)}


def case_walk():
    score = zovadav._activeScore()
    systems = []
    for i in range(zovadav._Score_nSystems(score)):
        system = zovadav._Score_system(score, i)
        staves = []
        for s in range(zovadav._System_nStaves(system)):
            staff = zovadav._System_staff(system, s)
            voices = []
            for v in range(zovadav._Staff_nVoices(staff)):
                voice = zovadav._Staff_voice(staff, v)
                voices.append([describe_object(zovadav._Voice_noteObj(voice, n))
                               for n in range(zovadav._Voice_nNoteObjs(voice))])
            staves.append({'meter': zovadav._Staff_defMeter(staff), 'voices': voices})
        systems.append({'barCount': zovadav._System_getBarCount(system), 'staves': staves})
    return {'nSystems': zovadav._Score_nSystems(score),
            'nPages': zovadav._Score_nPages(score),
            'title': zovadav._Score_title(score, 1),
            'voiceList': list(zovadav._Score_voiceList(score)),
            'autoPlacement': zovadav._Score_isUsingAutoPlacement(score),
            'systems': systems}


def case_indexes():
    # Each lookup by index at -1, count - 1 and count.
    score = zovadav._activeScore()
    system = zovadav._Score_system(score, 0)
    staff = zovadav._System_staff(system, 0)
    voice = zovadav._Staff_voice(staff, 0)
    chord = zovadav._Voice_noteObj(voice, 4)
    lookups = [('system', zovadav._Score_system, score, zovadav._Score_nSystems(score)),
               ('staff', zovadav._System_staff, system, zovadav._System_nStaves(system)),
               ('voice', zovadav._Staff_voice, staff, zovadav._Staff_nVoices(staff)),
               ('noteObj', zovadav._Voice_noteObj, voice, zovadav._Voice_nNoteObjs(voice)),
               ('head', zovadav._NoteObj_head, chord, zovadav._NoteObj_nHeads(chord))]
    result = {}
    for name, function, owner, count in lookups:
        result[name] = [count] + [call(function, owner, i) for i in (-1, count - 1, count)]
    result['pitch'] = [call(zovadav._NoteObj_chromaticPitch, chord, i)
                       for i in (-1, zovadav._NoteObj_nHeads(chord))]
    result['descr'] = [zovadav._System_staffIndexFromDescr(system, d) for d in ('Alt', 'Sopran', 'sopran', '')]
    return result


# Every function with one handle argument (plus the other arguments it takes)
# and its default result.
CALLS = [
    ('_Score_write', 'score', ('/nonexistent/folder/x.zrdx', 1)),
    ('_Score_nSystems', 'score', ()),
    ('_Score_nPages', 'score', ()),
    ('_Score_title', 'score', (0,)),
    ('_Score_voiceList', 'score', ()),
    ('_Score_system', 'score', (0,)),
    ('_Score_isUsingAutoPlacement', 'score', ()),
    ('_Score_deleteTaggedGraphics', 'score', ('1-1',)),
    ('_Score_exportGraphics', 'score', ('/nonexistent/folder/x.png', 0, 0, 72, 0, -1)),
    ('_System_nStaves', 'system', ()),
    ('_System_staff', 'system', (0,)),
    ('_System_staffIndexFromDescr', 'system', ('Sopran',)),
    ('_System_getAttributes', 'system', ()),
    ('_System_setAttributes', 'system', ({'tempo': 60},)),
    ('_System_getBarCount', 'system', ()),
    ('_System_setBarCount', 'system', ({'nAdd': 5},)),
    ('_Staff_nVoices', 'staff', ()),
    ('_Staff_voice', 'staff', (0,)),
    ('_Staff_defMeter', 'staff', ()),
    ('_Staff_setColor', 'staff', (0xFF,)),
    ('_Voice_nNoteObjs', 'voice', ()),
    ('_Voice_noteObj', 'voice', (0,)),
    ('_NoteObj_nHeads', 'noteObj', ()),
    ('_NoteObj_head', 'noteObj', (0,)),
    ('_NoteObj_chromaticPitch', 'noteObj', (0,)),
    ('_NoteObj_diatonicPitch', 'noteObj', (0,)),
    ('_NoteObj_curKey', 'noteObj', ()),
    ('_NoteObj_posX', 'noteObj', (1,)),
    ('_NoteObj_implBarline', 'noteObj', ()),
    ('_NoteObj_setColor', 'noteObj', (0xFF,)),
    ('_NoteObj_nDrawObjs', 'noteObj', ()),
    ('_NoteObj_drawObj', 'noteObj', (0,)),
    ('_NoteObj_addDrawObj', 'noteObj', ({'type': 'line'},)),
    ('_NoteObj_deleteDrawObj', 'noteObj', (0,)),
    ('_NoteObj_replaceDrawObj', 'noteObj', (0, {'type': 'line'})),
    ('_NoteObj_textSize', 'noteObj', ({'type': 'text', 'text': 'Allegro'},)),
    ('_NoteObj_type', 'noteObj', ()),
    ('_NoteObj_duration', 'noteObj', ()),
    ('_NoteObj_time', 'noteObj', (4,)),
    # Last: a transposition may replace note objects, which retires the handles.
    ('_Staff_transpose', 'staff', (0, 2)),
]

WRONG_KIND = {'score': 'system', 'system': 'staff', 'staff': 'voice', 'voice': 'noteObj', 'noteObj': 'score'}


def handles():
    score = zovadav._activeScore()
    system = zovadav._Score_system(score, 1)
    staff = zovadav._System_staff(system, 0)
    voice = zovadav._Staff_voice(staff, 0)
    return {'score': score, 'system': system, 'staff': staff, 'voice': voice,
            'noteObj': zovadav._Voice_noteObj(voice, 1)}


def run_calls(given):
    # given(kind) -> the object to pass where a handle of that kind belongs.
    return {name: call(getattr(zovadav, name), given(kind), *rest) for name, kind, rest in CALLS}


def case_defaults():
    live = handles()
    return {'live': run_calls(lambda kind: live[kind]),
            'none': run_calls(lambda kind: None),
            'text': run_calls(lambda kind: 'no handle'),
            'wrongKind': run_calls(lambda kind: live[WRONG_KIND[kind]]),
            'noArgs': {name: call(getattr(zovadav, name)) for name, kind, rest in CALLS},
            'badIndex': {name: call(getattr(zovadav, name), live[kind], 'x')
                         for name, kind, rest in CALLS if rest and isinstance(rest[0], int)}}


def case_stale():
    # The test deletes a system while the box is open: every handle of a
    # system, stave, voice or note object taken before counts as gone
    # afterwards; the score's handle stays valid while its score is open.
    held = handles()
    zovadav._display('Warten', 'Das System wird gelöscht', 0, 0, 0)
    return {'stale': {name: call(getattr(zovadav, name), held[kind], *rest)
                      for name, kind, rest in CALLS if kind != 'score'},
            'score': zovadav._Score_nSystems(held['score']),
            'fresh': zovadav._Score_nSystems(zovadav._activeScore())}


def case_read():
    # argv[2]: a score file. Every handle taken before the read counts as
    # gone afterwards, the XML nodes' too; the score's own handle stays.
    held = handles()
    root = zovadav._rootNode()
    rootBefore = zovadav._getName(root)
    zovadav._Score_read(held['score'], sys.argv[2])
    return {'stale': {name: call(getattr(zovadav, name), held[kind], *rest)
                      for name, kind, rest in CALLS if kind != 'score'},
            'root': [rootBefore, zovadav._getName(root), zovadav._getChildNodeCount(root),
                     zovadav._getName(zovadav._rootNode())],
            'score': zovadav._Score_nSystems(held['score']),
            'fresh': zovadav._Score_nSystems(zovadav._activeScore())}


def case_taggedFile():
    # argv[2]: the hand-written score file with its embedded file, read into
    # the active score; what the model and the embedded file give afterwards.
    score = zovadav._activeScore()
    zovadav._Score_read(score, sys.argv[2])
    staff = zovadav._System_staff(zovadav._Score_system(score, 0), 0)
    voice = zovadav._Staff_voice(staff, 0)

    def lines():
        return [zovadav._NoteObj_nDrawObjs(zovadav._Voice_noteObj(voice, i)) for i in range(3, 7)]

    chord = zovadav._Voice_noteObj(voice, 3)
    rest = zovadav._Voice_noteObj(zovadav._Staff_voice(zovadav._System_staff(zovadav._Score_system(score, 1), 0), 0), 1)
    result = {'voices': list(zovadav._Score_voiceList(score)),
              'meter': zovadav._Staff_defMeter(staff),
              'chord': [zovadav._NoteObj_curKey(chord), list(zovadav._NoteObj_duration(chord)),
                        zovadav._NoteObj_drawObj(chord, 0)['type']],
              'multiBar': list(zovadav._NoteObj_duration(rest)),
              'file': list(zovadav._readInternalFile('bild.bin')),
              'lines': lines()}
    zovadav._Score_deleteTaggedGraphics(score, '3-5')
    result['afterTagged'] = lines()
    return result


def case_readWithStep():
    # argv[2]: a score file, read inside the run's undo step.
    score = zovadav._activeScore()
    zovadav._Score_registerUndo(score, 'Partitur einlesen')
    return zovadav._Score_read(score, sys.argv[2])


def case_readFails():
    # argv[2]: "read" or "replace"; argv[3:]: files that cannot be read. The
    # answer and the system count after each; then the calls with arguments
    # that do not fit.
    score = zovadav._activeScore()
    function = zovadav._Score_read if sys.argv[2] == 'read' else zovadav._Score_replaceUndoable
    answers = [[function(score, path), zovadav._Score_nSystems(score)] for path in sys.argv[3:]]
    answers.append([call(function, score), call(function, score, 5), call(function, None, sys.argv[3])])
    return answers


def case_replace():
    # argv[2]: a score file, replacing the score after the run's undo step was opened.
    score = zovadav._activeScore()
    zovadav._Score_registerUndo(score, 'Ersetzen')
    return [zovadav._Score_replaceUndoable(score, sys.argv[2]), zovadav._Score_nSystems(score)]


def case_attributes():
    score = zovadav._activeScore()
    return [zovadav._System_getAttributes(zovadav._Score_system(score, i)) for i in range(2)]


def case_undoTwice():
    # The first name of a run names its step.
    score = zovadav._activeScore()
    return [zovadav._Score_registerUndo(score, 'Stimmen färben'), zovadav._Score_registerUndo(score, 'Zweiter'),
            zovadav._Score_registerUndo(None, 'Ohne Partitur')]


def case_undoFlush():
    score = zovadav._activeScore()
    zovadav._Score_registerUndo(score, 'Vorher')
    return zovadav._Score_registerUndo(score, '@')


def case_classes():
    # The support file's classes over the same functions.
    score = Score.active()
    chord = score.system(0).staff(0).voice(0).noteObj(4)
    return {'systems': len(score.systems()),
            'descriptions': list(score.voiceList()),
            'staves': [s.staffIndexFromDescr('Bass') for s in score.systems()],
            'meters': [staff.defMeter() for staff in score.system(0).staves()],
            'types': [o.type() for o in score.system(0).staff(0).voices()[0].noteObjs()],
            'chord': [chord.nHeads(), chord.chromaticPitch(2), chord.curKey(), list(chord.duration()), chord.time()],
            'barline': score.system(0).staff(0).voice(0).noteObj(6).implBarline().type(),
            'outside': [score.system(2).isNull(), score.system(2).nStaves()],
            'selection': [Selection.set((0, 1, 0, 2)) is None, [list(p) for p in Selection.get()]]}


def case_xmlClasses():
    # The support file's XML node class over the same tree.
    root = XmlNode.root()
    systems = root.childNamed('systems')
    clef = XmlNode.ofNoteObj(0, 0, 0, 0)
    return {'root': [root.name(), root.parent().isNull(), root.nChildren() == len(root.children())],
            'systems': [systems.nChildren(), [c.name() for c in systems.children()],
                        systems.childNamed('system', 1).attributes() == systems.child(1).attributes()],
            'outside': [systems.child(2).isNull(), systems.child(2).name(), systems.childNamed('system', 5).isNull()],
            'clef': [clef.name(), clef.parent().name(), clef.attributes() == zovadav._getAttributes(
                zovadav._selectedNode(0, 0, 0, 0))],
            'file': list(XmlNode.internalFile('bild.bin'))}


def case_selection():
    # Each selection set, then read back as the view corrected it.
    asked = [((0, 0, 0, 2), (0, 0, 0, 2)),
             ((0, 1, 0, 1), (0, 1, 0, 3)),
             ((7, 0, 0, 0), (7, 0, 0, 1)),
             ((0, 0, 0, 2), 'no position'),
             'no selection']
    answers = []
    for selection in asked:
        zovadav._setSelection(selection)
        answers.append([list(pos) for pos in zovadav._curSelection()])
    return answers


def case_displayGoto():
    # argv[2], argv[3]: the number and the page flag; then the selection.
    answer = zovadav._displayGoto(int(sys.argv[2]), int(sys.argv[3]))
    selection = zovadav._curSelection()
    return [answer, selection if selection == 0 else [list(pos) for pos in selection]]


def case_displayGotoBad():
    return [call(zovadav._displayGoto, 'x', 1), call(zovadav._displayGoto, 1), call(zovadav._displayGoto),
            call(zovadav._displayGoto, 1, 1, 1)]


def case_viewClass():
    # The support file's view class: to a page, then to a system.
    View.showPage(2)
    page = [list(pos) for pos in Selection.get()]
    View.showSystem(1)
    return [page, [list(pos) for pos in Selection.get()]]


def case_noView():
    return [call(zovadav._curSelection), call(zovadav._setSelection, ((0, 0, 0, 1), (0, 0, 0, 1))),
            call(zovadav._activeScore), call(zovadav._closeActiveScore), call(zovadav._rootNode),
            call(zovadav._selectedNode, 0, 0, 0, 0), call(zovadav._readInternalFile, 'bild.bin')]


def case_setters():
    # Each dictionary applied in turn, with what the system reads afterwards.
    score = zovadav._activeScore()
    first = zovadav._Score_system(score, 0)
    second = zovadav._Score_system(score, 1)
    attributes = []
    for given in ({'tempo': 5}, {'tempo': 720}, {'leftIndent': 10, 'leftIndentSingle': 20},
                  {'pageBreak': 1}, {'pageBreakSingle': 0},
                  {'beamGrouping': 5, 'rightIndent': '7', 'justified': True, 'instrNotation': 1,
                   'bracketColor': 0x0000FF},
                  {'leftIndent': 100, 'tempo': 9.5, 'bracketColor': 0x1000000}):
        zovadav._System_setAttributes(first, given)
        attributes.append(zovadav._System_getAttributes(first))
    barCounts = []
    for given in ({'nAdd': 1000}, {'reset': 0}, {'nAdd': -999, 'reset': 'yes'}, {'nAdd': 999}):
        zovadav._System_setBarCount(second, given)
        barCounts.append(zovadav._System_getBarCount(second))
    staff = zovadav._System_staff(first, 0)
    chord = zovadav._Voice_noteObj(zovadav._Staff_voice(staff, 0), 4)
    colours = [zovadav._Staff_setColor(staff, 0x0000FF), zovadav._NoteObj_setColor(chord, 0x00FF00),
               zovadav._System_setAttributes(first, 'no dictionary'), zovadav._System_setBarCount(None, {})]
    return {'attributes': attributes, 'barCounts': barCounts, 'colours': colours}


def case_documents():
    # argv[2]: a score file, named with a redundant "./"; argv[3]: a missing file.
    return [zovadav._openScore(sys.argv[2]), zovadav._openScore(sys.argv[3]), zovadav._openScore(5),
            zovadav._closeActiveScore()]


def case_xml():
    root = zovadav._rootNode()
    systems = zovadav._getChildNode(root, 'systems', 0)
    count = zovadav._getChildNodeCount(systems)
    second = zovadav._getChildNode(systems, 'system', 1)
    clef = zovadav._selectedNode(0, 0, 0, 0)
    result = {'root': zovadav._getName(root),
              'rootParent': call(zovadav._getParentNode, root),
              'count': count,
              'pastEnd': [call(zovadav._getChildNodeI, systems, count), zovadav._getName(zovadav._getChildNodeI(systems, count)),
                          call(zovadav._getChildNodeI, systems, -1), call(zovadav._getChildNode, systems, 'system', 2)],
              'second': [zovadav._getName(second), zovadav._getChildNodeCount(zovadav._getParentNode(second)),
                         zovadav._getName(zovadav._getParentNode(second))],
              'secondIsIndexOne': zovadav._getAttributes(second) == zovadav._getAttributes(zovadav._getChildNodeI(systems, 1)),
              'clef': [zovadav._getName(clef), zovadav._getName(zovadav._getParentNode(clef))],
              'clefAttributes': zovadav._getAttributes(clef),
              'pastObjects': call(zovadav._selectedNode, 0, 0, 0, 99),
              'noNode': [zovadav._getName(None), zovadav._getAttributes('x'), zovadav._getText(5),
                         zovadav._getChildNodeCount(None), call(zovadav._getParentNode, zovadav._activeScore()),
                         call(zovadav._selectedNode, 0, 0), zovadav._getAttributes()]}
    # A rewrite of a part of the tree retires the handles taken before it.
    zovadav._System_setAttributes(zovadav._Score_system(zovadav._activeScore(), 0), {'tempo': 90})
    result['afterRewrite'] = [zovadav._getName(root), zovadav._getChildNodeCount(systems),
                              zovadav._getName(zovadav._rootNode())]
    return result


def case_files():
    return [list(zovadav._readInternalFile('bild.bin')), list(zovadav._readInternalFile('bild.html')),
            call(zovadav._readInternalFile, 'fehlt.bin'), call(zovadav._readInternalFile, 5)]


def case_graphics():
    score = zovadav._activeScore()
    voice = zovadav._Staff_voice(zovadav._System_staff(zovadav._Score_system(score, 0), 0), 0)
    clef = zovadav._Voice_noteObj(voice, 0)
    chord = zovadav._Voice_noteObj(voice, 4)
    first = zovadav._NoteObj_drawObj(chord, 0)
    steps = [zovadav._NoteObj_nDrawObjs(chord)]
    zovadav._NoteObj_addDrawObj(chord, first)                      # a copy at the end
    steps.append(zovadav._NoteObj_nDrawObjs(chord))
    zovadav._NoteObj_replaceDrawObj(chord, 1, first)               # the second line becomes a copy too
    replaced = zovadav._NoteObj_drawObj(chord, 1)
    for refused in ({'type': 'keinTyp'}, {'type': 5}, {'kind': 'line'}, 'no dictionary'):
        zovadav._NoteObj_addDrawObj(chord, refused)
        zovadav._NoteObj_replaceDrawObj(chord, 0, refused)
    zovadav._NoteObj_replaceDrawObj(chord, 7, first)
    zovadav._NoteObj_addDrawObj(clef, first)                       # a clef carries none
    steps.append(zovadav._NoteObj_nDrawObjs(chord))
    zovadav._NoteObj_deleteDrawObj(chord, 9)
    zovadav._NoteObj_deleteDrawObj(chord, 2)
    steps.append(zovadav._NoteObj_nDrawObjs(chord))
    zovadav._Score_deleteTaggedGraphics(score, '9-9')
    steps.append(zovadav._NoteObj_nDrawObjs(chord))
    return {'first': first, 'sameAfterReplace': replaced == first, 'steps': steps,
            'none': [zovadav._NoteObj_drawObj(chord, 5), zovadav._NoteObj_drawObj(clef, 0),
                     zovadav._NoteObj_nDrawObjs(clef)],
            'afterTagged': [zovadav._Score_deleteTaggedGraphics(score, '3-5'), zovadav._NoteObj_nDrawObjs(chord)]}


def case_export():
    # argv[2]: the folder to write into.
    score = zovadav._activeScore()
    folder = sys.argv[2] + '/'
    return [zovadav._Score_exportGraphics(score, folder + 'Seite.SVG', 0, 1, 96, 0, -1),
            zovadav._Score_exportGraphics(score, folder + 'Seite.png', 0, 0, 72, 0, -1),
            zovadav._Score_exportGraphics(score, folder + 'Partitur.pdf', 0, 0, 0, 0, -1),
            zovadav._Score_exportGraphics(score, folder + 'fehlt/Seite.svg', 0, 0, 96, 0, -1),
            zovadav._Score_exportGraphics(None, folder + 'keine.svg', 0, 0, 96, 0, -1)]


def case_write():
    # argv[2]: the folder to write into.
    score = zovadav._activeScore()
    folder = sys.argv[2] + '/'
    return [zovadav._Score_write(score, folder + 'Kopie.zrdx', 1), zovadav._Score_write(score, folder + 'Alt.zrd', 0),
            zovadav._Score_write(score, folder + 'fehlt/Kopie.zrdx', 1), zovadav._Score_write(None, folder + 'x', 1),
            zovadav._Score_title(score, 0)]


def case_transpose():
    # The chord's pitches after each transposition of the treble stave; the
    # handles are fetched again each time (a transposition may replace objects).
    def staff():
        return zovadav._System_staff(zovadav._Score_system(zovadav._activeScore(), 0), 0)

    def chord_pitches():
        chord = zovadav._Voice_noteObj(zovadav._Staff_voice(staff(), 0), 4)
        return [zovadav._NoteObj_chromaticPitch(chord, h) for h in range(zovadav._NoteObj_nHeads(chord))]

    result = [chord_pitches()]
    for steps, modification in ((1, 3), (-1, 3), (4, 2), (-4, 2), (0, 2)):
        zovadav._Staff_transpose(staff(), steps, modification)
        result.append(chord_pitches())
    return result


def case_textSize():
    # The sizes of texts described by dictionaries, as drawn for the chord
    # (object 4 of the first voice) and for the clef, which is no musical object.
    voice = zovadav._Staff_voice(zovadav._System_staff(zovadav._Score_system(zovadav._activeScore(), 0), 0), 0)
    chord = zovadav._Voice_noteObj(voice, 4)
    clef = zovadav._Voice_noteObj(voice, 0)
    return [list(zovadav._NoteObj_textSize(chord, {'type': 'text', 'content': 'Allegro'})),
            list(zovadav._NoteObj_textSize(chord, {'type': 'text', 'content': 'Allegro ma non troppo'})),
            list(zovadav._NoteObj_textSize(chord, {'type': 'line', 'content': 'Allegro'})),
            list(zovadav._NoteObj_textSize(clef, {'type': 'text', 'content': 'Allegro'}))]


def case_noScore():
    return call(zovadav._activeScore)


result = globals()['case_' + sys.argv[1]]()
with open(zovadav._getPersonalDataDir() + 'result.txt', 'w', encoding='utf-8') as out:
    json.dump([result], out, ensure_ascii=False)
