<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>UpdaterPlugin</name>
    <message>
        <source>Keine Online-Aktualisierung</source>
        <translation>No online update</translation>
    </message>
    <message>
        <source>Für %1 ist zur Zeit keine Online-Aktualisierung verfügbar.</source>
        <translation>Could not find a free online update for %1.</translation>
    </message>
    <message>
        <source>Online-Aktualisierung verfügbar</source>
        <translation>Online update found</translation>
    </message>
    <message>
        <source>Für %1 ist eine Online-Aktualisierung verfügbar. Möchten Sie diese jetzt installieren?
Das Programm muss dafür beendet werden.</source>
        <translation>An online update is available for %1. Do you want to install it now?
If yes, please close the program.</translation>
    </message>
    <message>
        <source>Achtung</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Es konnte nicht ermittelt werden, ob ein Online-Aktualisierung für %1 verfügbar ist.</source>
        <translation>Could not find out if an online update is available for %1.</translation>
    </message>
    <message>
        <source>Setup nicht gefunden</source>
        <translation>Setup was not found</translation>
    </message>
    <message>
        <source>Das Setup-Programm wurde nicht gefunden.</source>
        <translation>The setup program was not found.</translation>
    </message>
    <message>
        <source>Setup nicht gestartet</source>
        <translation>Setup was not started</translation>
    </message>
    <message>
        <source>Das Setup-Programm konnte nicht gestartet werden.</source>
        <translation>The setup program could not be started.</translation>
    </message>
</context>
<context>
    <name>configDlg</name>
    <message>
        <source>Online-Aktualisierung</source>
        <translation>Online update</translation>
    </message>
    <message>
        <source>In welchem Intervall soll nach einer kostenlosen Online-Aktualisierung gesucht werden?</source>
        <translation>Choose the time or interval when you want to look for a new free online update.</translation>
    </message>
    <message>
        <source>&amp;täglich</source>
        <translation>&amp;daily</translation>
    </message>
    <message>
        <source>&amp;wöchentlich</source>
        <translation>&amp;weekly</translation>
    </message>
    <message>
        <source>&amp;monatlich</source>
        <translation>&amp;monthly</translation>
    </message>
    <message>
        <source>&amp;nie</source>
        <translation>&amp;never</translation>
    </message>
    <message>
        <source>Jetzt &amp;suchen</source>
        <translation>Search n&amp;ow</translation>
    </message>
</context>
</TS>
