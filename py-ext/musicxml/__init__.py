# -*- coding: utf-8 -*-
"""The modules of the MusicXML export. The script that the library runs is
export.py beside them (a user's own copy of it below the personal "config"
folder takes its place and imports these modules):

    messages     the error texts and the error that carries them
    losses       the declared kinds of what the export leaves out, and their counts
    scorefile    reading the score file's score.xml and its attribute values
    values       note values, meters, clefs and pitches; the divisions times are written in
    drawobjects  chord symbols and drawn marks of a note's drawing objects
    voices       a voice's events and their measures
    parts        the staves as parts across all systems, their times and tempo changes
    instruments  the staves grouped into instruments, and the part groups
    page         the page size, the title and the first page's texts as credits
    layout       the pages, bar widths, distances and shown staves of the systems
    notation     ends of spanning marks, ties, beams and tuplet brackets of a voice
    document     the MusicXML document's elements, serialising and writing the target
    header       writing the work, identification, defaults and credits
    notes        writing a note, chord or rest, and a chord symbol
    directions   writing marks as directions, and the tempo as sound
    writer       writing the parts measure by measure
"""
