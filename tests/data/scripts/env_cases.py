# -*- coding: utf-8 -*-
# The module's environment functions, one case per run: the case is the
# first argument, its result goes to result.txt in the personal data folder
# as a JSON list of one item.
import json
import sys
import zovadav


def case_version():
    return list(zovadav._ondVersion())


def case_display():
    icon, buttons, default = (int(a) for a in sys.argv[2:5])
    return zovadav._display('Frage', 'Weiter mit Ä?', icon, buttons, default)


def case_askFileName():
    description = {'title': 'Öffnen', 'path': sys.argv[2],
                   'filter': ['Partituren (*.zrdx)', '*.zrdx', 'Texte', '*.txt', 5, '*.ignored']}
    answer = zovadav._askFileName(description)
    return {'answer': answer, 'pathName': description.get('pathName')}


def case_clipboard():
    zovadav._setClipboard('Grüße, 10 €')
    return zovadav._getClipboard()


def case_settings():
    return zovadav._readQSettings(sys.argv[2])


def case_intervals():
    return [zovadav._intervals([(0, 0)]),
            [list(p) for p in zovadav._intervals([(0, 0), (2, 0), (4, 0)])],
            [list(p) for p in zovadav._intervals([(7, 0), (9, -1), 'no note'])]]


def case_modalDialog():
    return zovadav._modalDialog({'caption': 'Ohne Ansicht'})


def case_modalDialogEdit():
    # One edit field; the dialog writes its value back when OK is pressed.
    field = {'type': 'edit', 'value': 'Dur'}
    answer = zovadav._modalDialog({'caption': 'Tonart', 'content': {'type': 'vBox', 'content': [field]}})
    return [answer, field['value']]


def case_defaults():
    # Wrong arguments give the defaults and leave no error behind.
    return {'display': zovadav._display(1),
            'intervals': zovadav._intervals('no list'),
            'midiOut': zovadav._midiOut('a', 1),
            'askFileName': zovadav._askFileName(5),
            'modalDialog': zovadav._modalDialog(),
            'askInterval': zovadav._askInterval(),
            'after': zovadav._ondVersion()[0]}


def case_midiOut():
    return [zovadav._midiOut(144, 60, 100, 1), zovadav._midiOut(128, 60)]


def case_folders():
    return [zovadav._getPersonalDataDir(), zovadav._getProgramDir(), zovadav._getLocale()]


result = globals()['case_' + sys.argv[1]]()
with open(zovadav._getPersonalDataDir() + 'result.txt', 'w', encoding='utf-8') as out:
    json.dump([result], out, ensure_ascii=False)
