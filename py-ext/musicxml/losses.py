# -*- coding: utf-8 -*-
"""What the MusicXML export leaves out: the declared kinds and the counts of
the running export."""

# The kinds of what a score holds and this export cannot write, in the order
# they are reported:
#   laterPageText  a page text shown only on pages after the first (credits
#                  are written for the first page)
#   pageObject     a page object that is not a plain text (picture, line,
#                  frame, formatted text)
#   drawing        a drawing object of a note of a kind MusicXML is not given
#                  (lines, frames, pictures, trill lines, music-font symbols
#                  without a MusicXML mark)
#   chordSymbol    a chord symbol whose text is not read as a chord
#   courtesySignature
#                  a key or time signature a system holds after its last
#                  note, where the next system changes them (the library
#                  shows the change there too at a system break of its own
#                  layout); the change is written where the next system
#                  begins, which shows it at that system's start alone
#   roundedDuration
#                  a note, rest or gap of a voice whose duration the
#                  divisions cannot count, where the least common multiple
#                  of the score's durations is more than the import reads:
#                  rounded to the nearest division, the voice's positions
#                  rounded, so that it still fills its bar
LOSS_KINDS = ("laterPageText", "pageObject", "drawing", "chordSymbol", "courtesySignature", "roundedDuration")

_losses = {}


def _lose(kind, count=1):
    """Notes count things of a kind that the export leaves out. A kind that
    LOSS_KINDS does not declare is refused, so that a misspelled kind fails
    instead of being left out of the report."""
    if kind not in LOSS_KINDS:
        raise ValueError("undeclared kind of loss: %r" % (kind,))
    _losses[kind] = _losses.get(kind, 0) + count


def clear_losses():
    """Forgets what an earlier export left out."""
    _losses.clear()


def losses():
    """What the last export left out: (kind, count) pairs in LOSS_KINDS order."""
    return [(k, _losses[k]) for k in LOSS_KINDS if _losses.get(k)]
