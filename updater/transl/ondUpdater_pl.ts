<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="de_DE">
<context>
    <name>UpdaterPlugin</name>
    <message>
        <source>Keine Online-Aktualisierung</source>
        <translation>Brak aktualizacji online</translation>
    </message>
    <message>
        <source>Für %1 ist zur Zeit keine Online-Aktualisierung verfügbar.</source>
        <translation>Obecnie nie ma dostępnej bezpłatnej aktualizacji online dla %1.</translation>
    </message>
    <message>
        <source>Online-Aktualisierung verfügbar</source>
        <translation>Dostępna aktualizacja online</translation>
    </message>
    <message>
        <source>Für %1 ist eine Online-Aktualisierung verfügbar. Möchten Sie diese jetzt installieren?
Das Programm muss dafür beendet werden.</source>
        <translation>Dostępna jest aktualizacja online dla %1. Czy chcesz ją teraz zainstalować?
Program musi zostać w tym celu zamknięty.</translation>
    </message>
    <message>
        <source>Achtung</source>
        <translation>Uwaga</translation>
    </message>
    <message>
        <source>Es konnte nicht ermittelt werden, ob ein Online-Aktualisierung für %1 verfügbar ist.</source>
        <translation>Nie udało się ustalić, czy dostępna jest aktualizacja online dla %1.</translation>
    </message>
    <message>
        <source>Setup nicht gefunden</source>
        <translation>Nie znaleziono instalatora</translation>
    </message>
    <message>
        <source>Das Setup-Programm wurde nicht gefunden.</source>
        <translation>Nie znaleziono programu instalacyjnego.</translation>
    </message>
    <message>
        <source>Setup nicht gestartet</source>
        <translation>Nie uruchomiono instalatora</translation>
    </message>
    <message>
        <source>Das Setup-Programm konnte nicht gestartet werden.</source>
        <translation>Nie udało się uruchomić programu instalacyjnego.</translation>
    </message>
</context>
<context>
    <name>configDlg</name>
    <message>
        <source>Online-Aktualisierung</source>
        <translation>Aktualizacja online</translation>
    </message>
    <message>
        <source>In welchem Intervall soll nach einer kostenlosen Online-Aktualisierung gesucht werden?</source>
        <translation>Jak często szukać bezpłatnej aktualizacji online?</translation>
    </message>
    <message>
        <source>&amp;täglich</source>
        <translation>&amp;codziennie</translation>
    </message>
    <message>
        <source>&amp;wöchentlich</source>
        <translation>co &amp;tydzień</translation>
    </message>
    <message>
        <source>&amp;monatlich</source>
        <translation>co &amp;miesiąc</translation>
    </message>
    <message>
        <source>&amp;nie</source>
        <translation>&amp;nigdy</translation>
    </message>
    <message>
        <source>Jetzt &amp;suchen</source>
        <translation>&amp;Szukaj teraz</translation>
    </message>
</context>
</TS>
