// The declared kinds of what a MusicXML import or export cannot keep (see
// MusicXmlLossKinds.h): one entry per kind, in the order of MusicXmlLossKind.
#include "musicxml/MusicXmlLossKinds.h"

#include <QtGlobal>

namespace {

// The kind and its key, spelled once.
#define MUSICXML_LOSS_KIND(name) MusicXmlLossKind::name, #name

// The macro fills an entry's first two fields, so a key cannot differ from its enumerator; the
// rest are takesDetail, the side, the two German texts and the description. QT_TRANSLATE_NOOP
// leaves the literal as it is and only marks it for the translation tools, so the German stands
// here untranslated and whoever shows it looks up the translation. The outer braces are those of
// std::array, the inner ones those of the array within. One entry too many does not compile; one
// too few leaves a zeroed entry at the end, which musicXmlLossKindsInOrder finds.
constexpr MusicXmlLossKindTable kMusicXmlLossKinds = { {
    { MUSICXML_LOSS_KIND(creditLaterPage), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Titeltext einer Folgeseite"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Titeltexte der Folgeseiten"),
      "a credit on a page after the first" },
    { MUSICXML_LOSS_KIND(rehearsal), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Probenziffer (als Text)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Probenziffern (als Text)"),
      "a rehearsal mark, kept as a bold text" },
    { MUSICXML_LOSS_KIND(multiRestOverNotes), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Mehrtaktpause über Takten mit Noten"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Mehrtaktpausen über Takten mit Noten"),
      "a multi-bar rest style over measures with notes" },
    { MUSICXML_LOSS_KIND(direction), true, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangabe"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangaben"),
      "a direction the score has no mark for, by its element (harp pedals, a pedal line, an octave-shift line)" },
    { MUSICXML_LOSS_KIND(backupBeforeBarStart), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Rücksprung vor den Taktanfang (ab Taktanfang gelesen)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Rücksprünge vor den Taktanfang (ab Taktanfang gelesen)"),
      "a backup past its measure's start, read as one to the start" },
    { MUSICXML_LOSS_KIND(keyBeyondSeven), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tonart mit mehr als sieben Vorzeichen (auf sieben begrenzt)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tonarten mit mehr als sieben Vorzeichen (auf sieben begrenzt)"),
      "a key of more than seven sharps or flats, written with seven" },
    { MUSICXML_LOSS_KIND(timeSymbol), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktartsymbol, das nicht zu seinen Zahlen passt"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktartsymbole, die nicht zu ihren Zahlen passen"),
      "a metre symbol that does not say its numbers" },
    { MUSICXML_LOSS_KIND(compositeMeter), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "zusammengesetzte Taktart (als ihre Summe)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "zusammengesetzte Taktarten (als ihre Summe)"),
      "a metre of several terms, written as their sum" },
    { MUSICXML_LOSS_KIND(noteBelow256th), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note oder Pause kürzer als eine 256stel"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten oder Pausen kürzer als eine 256stel"),
      "a 512th or 1024th: a note not written, its time and its marks kept (a grace note drawn as a 256th)" },
    { MUSICXML_LOSS_KIND(noteWithoutType), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note ohne Notenwert (als kürzerer Wert, ihre Zeit bleibt)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten ohne Notenwert (als kürzere Werte, ihre Zeit bleibt)"),
      "a note without a type whose duration no value says, written as a shorter value, its time kept" },
    { MUSICXML_LOSS_KIND(overfullBarRounded), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Takt, um eine Länge ohne Notenwert zu lang (so lang wie geschrieben)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Takte, um eine Länge ohne Notenwert zu lang (so lang wie geschrieben)"),
      "a measure longer than its bar by a length no metre says: the bar as long as its parts write it" },
    { MUSICXML_LOSS_KIND(tupletNotKept), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note einer Tole ohne Gegenstück (in Tolen der Partitur geteilt, gleiche Taktlänge)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten von Tolen ohne Gegenstück (in Tolen der Partitur geteilt, gleiche Taktlänge)"),
      "a note of a tuplet the score has no count for (17 in the time of 16, 8 in the time of 7): the tuplet is "
      "written as groups of tuplets the score holds or plain notes that together fill its span, so that its bar "
      "keeps its length; where its durations do not say its ratio, written a little short with hidden rests after "
      "it" },
    { MUSICXML_LOSS_KIND(tupletRatio), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note einer Tole in einem Verhältnis ohne Gegenstück (kürzerer Notenwert, gleiche Dauer)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten von Tolen in Verhältnissen ohne Gegenstück (kürzerer Notenwert, gleiche Dauer)"),
      "a note of a tuplet whose ratio the score has only at a shorter value or another count: its time kept" },
    { MUSICXML_LOSS_KIND(nestedTuplet), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tole in einer Tole (als eine Tole beider Verhältnisse)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tolen in Tolen (als je eine Tole beider Verhältnisse)"),
      "a tuplet inside another: one tuplet of both ratios" },
    { MUSICXML_LOSS_KIND(tupletDisplay), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tole mit angezeigten Zahlen oder Notenwerten außer ihrem Verhältnis"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tolen mit angezeigten Zahlen oder Notenwerten außer ihrem Verhältnis"),
      "a tuplet that shows numbers or note values other than its ratio" },
    { MUSICXML_LOSS_KIND(tupletWithoutStop), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tole ohne Ende in ihrer Stimme (Klammer über die Noten ihres Verhältnisses)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Tolen ohne Ende in ihrer Stimme (Klammern über die Noten ihrer Verhältnisse)"),
      "a tuplet the file never stops in its voice or begins again before its stop: its bracket over the notes of "
      "its ratio that follow" },
    { MUSICXML_LOSS_KIND(endingNumberList), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Volta über nicht aufeinanderfolgende Nummern (mit ihrer ersten)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Volten über nicht aufeinanderfolgende Nummern (mit ihrer ersten)"),
      "an ending over numbers with a gap, kept with its first" },
    { MUSICXML_LOSS_KIND(endingWithoutNumber), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Volta ohne Nummer (weitergezählt)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Volten ohne Nummer (weitergezählt)"),
      "an ending with neither number nor text, numbered on from the one before" },
    { MUSICXML_LOSS_KIND(endingWithoutStart), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Voltenende ohne Anfang"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Voltenenden ohne Anfang"),
      "an ending's stop or open end without its start, not drawn" },
    { MUSICXML_LOSS_KIND(directionWithoutStaff), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangabe ohne System in einer Stimme mehrerer Systeme (an einem System)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangaben ohne System in Stimmen mehrerer Systeme (an einem System)"),
      "a direction of a part of several staves that names no staff: drawn at one staff" },
    { MUSICXML_LOSS_KIND(hiddenLyric), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgene Liedtextsilbe"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgene Liedtextsilben"),
      "a lyric the file hides" },
    { MUSICXML_LOSS_KIND(lyricOnRest), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilbe unter einer Pause"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilben unter Pausen"),
      "a lyric under a rest: not kept" },
    { MUSICXML_LOSS_KIND(emptyLyric), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilbe ohne Text"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilben ohne Text"),
      "a lyric without text (an extender alone or an empty syllable): its line's extender kept" },
    { MUSICXML_LOSS_KIND(lyricElision), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Elision im Liedtext (als Zeichen in der Silbe)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Elisionen im Liedtext (als Zeichen in der Silbe)"),
      "an elision of a lyric: its syllables joined by the elision's text in one syllable" },
    { MUSICXML_LOSS_KIND(lyricOwnLine), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "zweite Silbe einer Liedtextzeile an einer Note (auf eigener Zeile)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "zweite Silben einer Liedtextzeile an einer Note (auf eigenen Zeilen)"),
      "a second syllable of one lyric line on a note: given a free line of its own" },
    { MUSICXML_LOSS_KIND(lyricLineBeyondNine), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilbe jenseits der neunten Zeile"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilben jenseits der neunten Zeile"),
      "a syllable beyond the ninth lyric line: not kept" },
    { MUSICXML_LOSS_KIND(chordHeadBeyondFourteen), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordnote über 14 Köpfe hinaus"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordnoten über 14 Köpfe hinaus"),
      "a chord note beyond fourteen heads: not kept" },
    { MUSICXML_LOSS_KIND(octaveAboveEight), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note über der Oktave 8 (eine Oktave tiefer)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten über der Oktave 8 (eine Oktave tiefer)"),
      "a note above octave 8, written an octave lower" },
    { MUSICXML_LOSS_KIND(alterRounded), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Alteration in Vierteltönen oder über zwei Halbtöne (gerundet)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Alterationen in Vierteltönen oder über zwei Halbtöne (gerundet)"),
      "an alter in quarter tones or beyond two semitones, rounded to whole semitones up to two" },
    { MUSICXML_LOSS_KIND(tremoloTimeModification), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "als Tole geschriebene Tremolonote (als Tremolo ohne Tole)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "als Tole geschriebene Tremolonoten (als Tremolo ohne Tole)"),
      "a tremolo note written as a tuplet: a tremolo without the tuplet" },
    { MUSICXML_LOSS_KIND(pitchOnOneLineStaff), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note mit Tonhöhe auf einem einlinigen System (als Schlagzeugnote)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten mit Tonhöhe auf einlinigen Systemen (als Schlagzeugnoten)"),
      "a pitched note on a one-line staff, written as a percussion note" },
    { MUSICXML_LOSS_KIND(staffLines), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Linienzahl eines Systems außer 1 und 5 (mit 5 Linien)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Linienzahlen von Systemen außer 1 und 5 (mit 5 Linien)"),
      "a staff of other than one or five lines, drawn with five" },
    { MUSICXML_LOSS_KIND(chordSymbolWithoutRoot), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbol ohne Grundton (Stufenangabe)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbole ohne Grundton (Stufenangaben)"),
      "a chord symbol without a root (named by its function, such as a Roman numeral, or by nothing): not written" },
    { MUSICXML_LOSS_KIND(chordSymbolKind), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbol einer unbekannten Art (nur Grundton)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbole unbekannter Art (nur Grundton)"),
      "a chord symbol of a kind the score does not name: its root alone" },
    { MUSICXML_LOSS_KIND(chordSymbolDegree), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "hinzugefügter, veränderter oder ausgelassener Ton eines Akkordsymbols"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "hinzugefügte, veränderte oder ausgelassene Töne von Akkordsymbolen"),
      "an added, altered or left-out tone of a chord symbol" },
    { MUSICXML_LOSS_KIND(durationWithoutDivisions), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Dauer ohne Teilung der Viertel in der Datei (in Vierteln gelesen)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Dauern ohne Teilung der Viertel in der Datei (in Vierteln gelesen)"),
      "a duration in a part without divisions, read in quarters" },
    { MUSICXML_LOSS_KIND(restOnOtherStaff), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Pause auf dem anderen System ihrer Stimme (auf dem eigenen)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Pausen auf dem anderen System ihrer Stimme (auf dem eigenen)"),
      "a rest two staves or more from its voice's, drawn on its voice's own" },
    { MUSICXML_LOSS_KIND(invisibleNoteWithoutType), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "unsichtbare Note ohne Notenwert (ihre Zeit bleibt)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "unsichtbare Noten ohne Notenwert (ihre Zeit bleibt)"),
      "an invisible note without a type: left out, its time kept" },
    { MUSICXML_LOSS_KIND(barlineStyle), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstrichart ohne Gegenstück (als nächstliegende)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstricharten ohne Gegenstück (als nächstliegende)"),
      "a bar-line style the score does not have, drawn as the nearest it has" },
    { MUSICXML_LOSS_KIND(barlineSign), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichen über einem Taktstrich (Fermate, Segno, Coda)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichen über Taktstrichen (Fermaten, Segni, Codas)"),
      "a fermata, segno or coda over a bar line" },
    { MUSICXML_LOSS_KIND(chordSymbolFrame), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Griffbild eines Akkordsymbols"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Griffbilder von Akkordsymbolen"),
      "the fretboard frame of a chord symbol" },
    { MUSICXML_LOSS_KIND(hiddenPartName), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgener Instrumentname neben gezeigten"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgene Instrumentnamen neben gezeigten"),
      "a part name the file hides while it shows another part's name: the score shows the names of all parts or of "
      "none, and the hidden one is left out" },
    { MUSICXML_LOSS_KIND(midBarlineWithoutMetre), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstrich in der Taktmitte ohne Taktart (teilt den Takt)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstriche in der Taktmitte ohne Taktart (teilen den Takt)"),
      "a bar line inside a measure of a part without a metre, where it splits the measure" },
    { MUSICXML_LOSS_KIND(accidentalAgainstPitch), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorzeichen, das nicht zur Tonhöhe seiner Note passt (nach der Tonhöhe)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorzeichen, die nicht zur Tonhöhe ihrer Note passen (nach der Tonhöhe)"),
      "an accidental sign that says another pitch than the note's alter: the pitch is kept" },
    { MUSICXML_LOSS_KIND(clefNotHeld), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlüssel ohne Gegenstück (als nächstliegender)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlüssel ohne Gegenstück (als nächstliegende)"),
      "a clef the score does not have, such as a soprano C clef or a G clef on line 1, drawn as the nearest one it "
      "has" },
    { MUSICXML_LOSS_KIND(slurEndNotInVoice), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Bogen ohne Ende in seiner Stimme"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Bögen ohne Ende in ihrer Stimme"),
      "a slur whose end is missing or comes after the slur is begun again in its voice: not written" },
    { MUSICXML_LOSS_KIND(tieIntoOtherPitch), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Haltebogen zu einer anderen Tonhöhe"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Haltebögen zu einer anderen Tonhöhe"),
      "a tie into a chord that ties other heads but lacks the tied pitch, neither drawn nor written" },
    { MUSICXML_LOSS_KIND(headOnStaffNotHeld), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenkopf auf einem System, auf dem die Partitur ihn nicht zeichnet (auf dem nächstliegenden)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenköpfe auf Systemen, auf denen die Partitur sie nicht zeichnet (auf den nächstliegenden)"),
      "a head of a chord on another staff than the chord's first head, or a note two staves or more from its "
      "voice's staff: drawn on its chord's staff, or on the staff next to its voice's" },
    { MUSICXML_LOSS_KIND(unpitchedOnPitchedStaff), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlagzeugnote auf einem System mit Tonhöhen (als Note an ihrer Stelle)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlagzeugnoten auf Systemen mit Tonhöhen (als Noten an ihrer Stelle)"),
      "an unpitched note on a staff with pitched notes: a pitched note at its written place" },
    { MUSICXML_LOSS_KIND(longValueAsBreves), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Longa oder Maxima (als übergebundene Breven)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Longae oder Maximae (als übergebundene Breven)"),
      "a long or a maxima, written as tied breves" },
    { MUSICXML_LOSS_KIND(noteOnHiddenStaff), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note oder Pause eines verborgenen Systems (nicht übernommen)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten oder Pausen verborgener Systeme (nicht übernommen)"),
      "a note, chord or rest of a staff the file hides in a system: the system leaves the staff out" },
    { MUSICXML_LOSS_KIND(dotsBeyondThree), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenwert mit mehr als drei Punkten (mit drei, die Zeit bleibt)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenwerte mit mehr als drei Punkten (mit drei, die Zeit bleibt)"),
      "a value of four dots or more: written with three, hidden rests after it keep its time" },
    { MUSICXML_LOSS_KIND(durationRoundedByDivisions), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note, deren Dauer die Teilung zu einem anderen Wert rundet (als ihr Notenwert)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten, deren Dauer die Teilung zu anderen Werten rundet (als ihre Notenwerte)"),
      "a note whose duration is its type's value rounded to divisions that cannot say it and says another value: it"
      " lasts its type's value" },
    { MUSICXML_LOSS_KIND(slurJoinsVoices), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Bogen von einer Stimme in eine andere (nicht übernommen)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Bögen von einer Stimme in eine andere (nicht übernommen)"),
      "a slur whose stop the score writes in another voice than its start (a slur the file draws from one voice "
      "or staff to another): the score's slurs lie in one voice, so it is not written" },
    { MUSICXML_LOSS_KIND(slurOverVoiceChange), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Bogen, dessen Stimme die Partitur an seinem Ende als andere Stimme schreibt (über die Noten der Stimme seines Anfangs)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Bögen, deren Stimme die Partitur an ihrem Ende als andere Stimme schreibt (über die Noten der Stimme ihres Anfangs)"),
      "a slur the file stops in its own voice where the score writes that voice as another staff voice than at its "
      "start (after a system break, or a note of the voice on the other staff): it spans as many notes of the staff "
      "voice it begins in as the file's voice has up to its stop" },
    { MUSICXML_LOSS_KIND(tieFromOtherPitch), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Haltebogenende ohne Anfang an seiner Tonhöhe in der Stimme"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Haltebogenenden ohne Anfang an ihrer Tonhöhe in der Stimme"),
      "a tie end on a head whose pitch the voice's chord before does not tie while it ties others, such as a tie"
      " from another voice's note: neither drawn nor written" },
    { MUSICXML_LOSS_KIND(noteInsideVoice), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note oder Pause, die vor dem Ende der vorigen Note ihrer Stimme beginnt (nach ihr)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten oder Pausen, die vor dem Ende der vorigen Note ihrer Stimme beginnen (nach ihr)"),
      "a note or rest the file starts a 1/256 or more before its voice's note before it ends (a backup into the"
      " voice's own note): written after that note" },
    { MUSICXML_LOSS_KIND(durationFromType), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Note mit unmöglicher Dauer (nach ihrem Notenwert gelesen)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten mit unmöglicher Dauer (nach ihren Notenwerten gelesen)"),
      "a note whose duration is below zero or longer than 64 whole notes: it lasts its type's value with its dots"
      " and time modification" },
    { MUSICXML_LOSS_KIND(forwardPastBarEnd), false, MusicXmlLossSide::importConverter,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorwärtssprung über das Taktende (bis zum Taktstrich gelesen)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorwärtssprünge über das Taktende (bis zum Taktstrich gelesen)"),
      "a forward past its bar's end: read as one to the bar line, or, after a backup past the bar's start, as one"
      " to where the file's own clock puts it" },
    { MUSICXML_LOSS_KIND(systemTooWide), false, MusicXmlLossSide::importEntry,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "System mehr (ein System der Datei zu breit für die Seite)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Systeme mehr (Systeme der Datei zu breit für die Seite)"),
      "a system more: a system of the file too wide for the page at the library's spacing is split" },
    { MUSICXML_LOSS_KIND(pageTooFull), false, MusicXmlLossSide::importEntry,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Seite mehr (Systeme einer Seite der Datei zu hoch)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Seiten mehr (Systeme einer Seite der Datei zu hoch)"),
      "a page more: where a page's systems are too tall for the page, the library begins a page the file does not" },
    { MUSICXML_LOSS_KIND(laterPageText), false, MusicXmlLossSide::exportScript,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitentext der Folgeseiten"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitentexte der Folgeseiten"),
      "a page text shown only on pages after the first (credits are written for the first page)" },
    { MUSICXML_LOSS_KIND(pageObject), false, MusicXmlLossSide::exportScript,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitenobjekt (Grafik oder formatierter Text)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitenobjekte (Grafik oder formatierter Text)"),
      "a page object that is not a plain text (picture, line, frame, formatted text)" },
    { MUSICXML_LOSS_KIND(drawing), false, MusicXmlLossSide::exportScript,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichenobjekt an Noten"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichenobjekte an Noten"),
      "a drawing object of a note of a kind MusicXML is not given (lines, frames, pictures, trill lines, music-font"
      " symbols without a MusicXML mark)" },
    { MUSICXML_LOSS_KIND(chordSymbol), false, MusicXmlLossSide::exportScript,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbol (nicht lesbar)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbole (nicht lesbar)"),
      "a chord symbol whose text is not read as a chord" },
    { MUSICXML_LOSS_KIND(courtesySignature), false, MusicXmlLossSide::exportScript,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorzeichen oder Taktart am Systemende vor ihrem Wechsel (nur am nächsten Systemanfang)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorzeichen oder Taktarten am Systemende vor ihrem Wechsel (nur am nächsten Systemanfang)"),
      "a key or time signature a system holds after its last note where the next system changes them: written where"
      " the next system begins" },
    { MUSICXML_LOSS_KIND(roundedDuration), false, MusicXmlLossSide::exportScript,
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Dauer auf die Teilung gerundet (der Takt bleibt voll)"),
      QT_TRANSLATE_NOOP("ZoreduvImpl", "Dauern auf die Teilung gerundet (die Takte bleiben voll)"),
      "a note, rest or gap of a voice whose duration the written divisions cannot count (the score's durations"
      " need more divisions than the import reads): rounded to the nearest division, so that the voice still fills"
      " its bar" },
} };

#undef MUSICXML_LOSS_KIND

// Each kind has its entry at its own place, so that the table is indexed by
// the kind.
constexpr bool musicXmlLossKindsInOrder()
{
    // The bound is the declared number of kinds, 67 with roundedDuration at 66, and not the number
    // of entries written above. A kind added to the enum without its entry is therefore visited as
    // well. The count follows the last enumerator by name: a kind placed after roundedDuration
    // needs kMusicXmlLossKindCount changed to name it, or the array stays one short and this loop
    // never reaches the new kind.
    for (int i = 0; i < kMusicXmlLossKindCount; ++i) {
        // An entry that was left out is zeroed: its kind reads as 0, which is creditLaterPage, and
        // its key is null. At every index but 0 the kind alone gives it away, for example 0
        // against 66 when the last entry is absent. At index 0 the kind would match, so there only
        // the null key tells. Two entries in each other's places fail too: with rehearsal and
        // multiRestOverNotes exchanged, index 1 holds kind 2.
        if (int(kMusicXmlLossKinds[size_t(i)].kind) != i || !kMusicXmlLossKinds[size_t(i)].key)
            return false;
    }
    // Reached only when each index holds its own kind, which also means that no kind occurs twice.
    // The flags, sides and texts are not looked at, so a wrong side or a German text in the wrong
    // field passes here and has to be caught by reading the entry.
    return true;
}
// The check runs while the file is compiled, which is possible because the table and the function
// are both constexpr. A wrong order stops the build and costs nothing at run time.
// musicXmlLossKindEntry relies on it: it indexes without comparing the kind it finds, so without
// this assertion a misplaced entry would silently give a loss the key and texts of another kind.
static_assert(musicXmlLossKindsInOrder(), "every kind of MusicXmlLossKind has its entry, in the enum's order");

} // namespace

// Gives other files their way to the table, which has internal linkage in the unnamed namespace.
// Walking the result visits the kinds grouped by who reports them: the converter's at 0 to 58, the
// library import's two at 59 and 60, and the export script's six at 61 to 66. A new kind belongs
// within its group, and giving it a place there shifts the numbers of the kinds after it, so a
// kind is better stored or passed on by its key than by its number.
const MusicXmlLossKindTable& musicXmlLossKinds()
{
    // A reference to constant data that lives as long as the program, so a caller may keep it, or
    // pointers to its entries, without copying. The table is initialised at compile time, so it is
    // also complete for code that runs while other static objects are still being constructed.
    return kMusicXmlLossKinds;
}

// Finds the entry by position, without a search, since a kind's number is its index. The kind must
// be one of the declared enumerators. A number read from elsewhere and cast to the enum is not
// checked here; text from a report goes through musicXmlLossKindOfKey instead, which answers null
// for what it does not know.
const MusicXmlLossKindEntry& musicXmlLossKindEntry(MusicXmlLossKind kind)
{
    // The array's own operator takes any index, and one outside 0 to 66 is undefined behaviour.
    // The cast is needed because a scoped enum does not convert to a number by itself.
    return kMusicXmlLossKinds[size_t(kind)];
}

// Builds the text under which a loss is counted, and musicXmlLossKindOfKey takes it apart again.
// The entry's takesDetail decides the form: direction with "octave-shift" gives
// "direction:octave-shift", while rehearsal gives "rehearsal" whatever detail is passed, since the
// detail is then dropped without notice. Keys that differ in their detail are different strings,
// so counts kept by key stay separate for each detail.
QString musicXmlLossKey(MusicXmlLossKind kind, const QString& detail)
{
    // The flag and the name both come from the table, so a kind that begins to take a detail needs
    // only its entry changed, and the reading in musicXmlLossKindOfKey follows the same flag.
    const MusicXmlLossKindEntry& entry = musicXmlLossKindEntry(kind);
    // A key is the spelling of an enumerator and so plain ASCII here, which Latin-1 reads without
    // loss. The same call would garble the German texts of the entry, whose umlauts lie outside
    // ASCII; those are for the translation functions, which read them as UTF-8.
    const QString key = QString::fromLatin1(entry.key);
    // The colon is written even when the detail is empty, so direction without a detail gives
    // "direction:" and not "direction". The reading side depends on this: it takes "direction:" as
    // the kind with an empty detail but does not know the bare word. The detail is added as it is,
    // with no escaping, and may itself hold colons, because the reader splits at the first one
    // only.
    return entry.takesDetail ? key + QLatin1Char(':') + detail : key;
}

// Goes through the table until an entry fits the key, and takes the detail off the end for a kind
// that has one. It undoes musicXmlLossKey: what that function builds from a kind leads back to the
// same entry. The comparison is exact, with upper and lower case told apart and no blanks trimmed,
// so "Rehearsal" or "rehearsal " names no kind. A caller must test the result before using it, as
// the key may come from a report with kinds of its own.
const MusicXmlLossKindEntry* musicXmlLossKindOfKey(const QString& key, QString* detail)
{
    // At most one entry can fit a key, so the first hit is the answer and the order of the table
    // does not matter here. Plain keys are the names of different enumerators, and the kind with a
    // detail needs a colon, which no enumerator's name can hold. The search is linear over 67
    // short names; code that looks up the same kind many times can keep the pointer.
    for (const MusicXmlLossKindEntry& entry : kMusicXmlLossKinds) {
        // A view of the literal with its length, made without copying or allocating, so that
        // trying every entry stays cheap. The length counts characters of the key as well, since
        // the names are ASCII, and is used below as the position of the colon.
        const QLatin1String name(entry.key);
        // The two forms are kept apart so that each is read just as it is written. A plain kind
        // accepts no detail: "rehearsal:A" fits neither branch for any entry and ends as an
        // unknown key, rather than as a rehearsal whose detail is lost.
        if (!entry.takesDetail) {
            // The whole key has to match, since some names begin with others. "chordSymbol" is a
            // kind of the export script and also the start of "chordSymbolKind",
            // "chordSymbolDegree", "chordSymbolFrame" and "chordSymbolWithoutRoot", which the
            // converter reports; a test of the beginning alone could not tell them apart.
            if (key == name) {
                // Emptied rather than left alone, so that a variable used for several keys in a
                // row does not show the detail of an earlier one. After "direction:octave-shift"
                // and then "rehearsal" the caller finds it empty.
                if (detail)
                    detail->clear();
                // Points into the constant table, so the caller does not own it and must not
                // delete it. It stays valid for the life of the program, whatever becomes of the
                // key.
                return &entry;
            }
        } else if (key.startsWith(name) && key.size() > name.size() && key.at(name.size()) == QLatin1Char(':')) {
            // The text begins one place after the colon. With "direction:octave-shift" the name
            // has 9 characters, the colon stands at index 9, and mid(10) gives "octave-shift". For
            // "direction:" nothing is left and the detail is empty, which still counts as a match.
            // In "direction:a:b" the detail is "a:b".
            if (detail)
                *detail = key.mid(name.size() + 1);
            // The colon test is what keeps "directionWithoutStaff" from ending here: it begins
            // with "direction" too, but has a W at index 9, so the search goes on to its own
            // entry. The length is compared before that character is read, because at() must not
            // be given an index past the end; the bare "direction" fails at that point and finds
            // no entry.
            return &entry;
        }
    }
    // An unknown or empty key ends here. The detail is not touched on this path and still holds
    // what the caller had in it, so it means something only together with a non-null result.
    return nullptr;
}
