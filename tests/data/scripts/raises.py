# -*- coding: utf-8 -*-
def fail():
    raise ValueError('Fehler mit Umlauten: äöü ß')

fail()
