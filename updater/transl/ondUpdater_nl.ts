<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="de_DE">
<context>
    <name>UpdaterPlugin</name>
    <message>
        <source>Keine Online-Aktualisierung</source>
        <translation>Geen online-update</translation>
    </message>
    <message>
        <source>Für %1 ist zur Zeit keine Online-Aktualisierung verfügbar.</source>
        <translation>Er is momenteel geen gratis online-update voor %1 beschikbaar.</translation>
    </message>
    <message>
        <source>Online-Aktualisierung verfügbar</source>
        <translation>Online-update beschikbaar</translation>
    </message>
    <message>
        <source>Für %1 ist eine Online-Aktualisierung verfügbar. Möchten Sie diese jetzt installieren?
Das Programm muss dafür beendet werden.</source>
        <translation>Er is een online-update voor %1 beschikbaar. Wilt u deze nu installeren?
Het programma moet daarvoor worden afgesloten.</translation>
    </message>
    <message>
        <source>Achtung</source>
        <translation>Let op</translation>
    </message>
    <message>
        <source>Es konnte nicht ermittelt werden, ob ein Online-Aktualisierung für %1 verfügbar ist.</source>
        <translation>Kon niet vaststellen of er een online-update voor %1 beschikbaar is.</translation>
    </message>
    <message>
        <source>Setup nicht gefunden</source>
        <translation>Setup niet gevonden</translation>
    </message>
    <message>
        <source>Das Setup-Programm wurde nicht gefunden.</source>
        <translation>Het setup-programma is niet gevonden.</translation>
    </message>
    <message>
        <source>Setup nicht gestartet</source>
        <translation>Setup niet gestart</translation>
    </message>
    <message>
        <source>Das Setup-Programm konnte nicht gestartet werden.</source>
        <translation>Het setup-programma kon niet worden gestart.</translation>
    </message>
</context>
<context>
    <name>configDlg</name>
    <message>
        <source>Online-Aktualisierung</source>
        <translation>Online-update</translation>
    </message>
    <message>
        <source>In welchem Intervall soll nach einer kostenlosen Online-Aktualisierung gesucht werden?</source>
        <translation>Hoe vaak moet er naar een gratis online-update worden gezocht?</translation>
    </message>
    <message>
        <source>&amp;täglich</source>
        <translation>&amp;dagelijks</translation>
    </message>
    <message>
        <source>&amp;wöchentlich</source>
        <translation>&amp;wekelijks</translation>
    </message>
    <message>
        <source>&amp;monatlich</source>
        <translation>&amp;maandelijks</translation>
    </message>
    <message>
        <source>&amp;nie</source>
        <translation>n&amp;ooit</translation>
    </message>
    <message>
        <source>Jetzt &amp;suchen</source>
        <translation>Nu &amp;zoeken</translation>
    </message>
</context>
</TS>
