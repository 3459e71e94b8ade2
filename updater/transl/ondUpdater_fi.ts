<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI" sourcelanguage="de_DE">
<context>
    <name>UpdaterPlugin</name>
    <message>
        <source>Keine Online-Aktualisierung</source>
        <translation>Ei verkkopäivitystä</translation>
    </message>
    <message>
        <source>Für %1 ist zur Zeit keine Online-Aktualisierung verfügbar.</source>
        <translation>Ohjelmalle %1 ei ole tällä hetkellä saatavilla ilmaista verkkopäivitystä.</translation>
    </message>
    <message>
        <source>Online-Aktualisierung verfügbar</source>
        <translation>Verkkopäivitys saatavilla</translation>
    </message>
    <message>
        <source>Für %1 ist eine Online-Aktualisierung verfügbar. Möchten Sie diese jetzt installieren?
Das Programm muss dafür beendet werden.</source>
        <translation>Ohjelmalle %1 on saatavilla verkkopäivitys. Haluatko asentaa sen nyt?
Ohjelma on suljettava asennusta varten.</translation>
    </message>
    <message>
        <source>Achtung</source>
        <translation>Huomio</translation>
    </message>
    <message>
        <source>Es konnte nicht ermittelt werden, ob ein Online-Aktualisierung für %1 verfügbar ist.</source>
        <translation>Ei voitu selvittää, onko ohjelmalle %1 saatavilla verkkopäivitystä.</translation>
    </message>
    <message>
        <source>Setup nicht gefunden</source>
        <translation>Asennusohjelmaa ei löytynyt</translation>
    </message>
    <message>
        <source>Das Setup-Programm wurde nicht gefunden.</source>
        <translation>Asennusohjelmaa ei löytynyt.</translation>
    </message>
    <message>
        <source>Setup nicht gestartet</source>
        <translation>Asennusohjelmaa ei käynnistetty</translation>
    </message>
    <message>
        <source>Das Setup-Programm konnte nicht gestartet werden.</source>
        <translation>Asennusohjelmaa ei voitu käynnistää.</translation>
    </message>
</context>
<context>
    <name>configDlg</name>
    <message>
        <source>Online-Aktualisierung</source>
        <translation>Verkkopäivitys</translation>
    </message>
    <message>
        <source>In welchem Intervall soll nach einer kostenlosen Online-Aktualisierung gesucht werden?</source>
        <translation>Kuinka usein ilmaista verkkopäivitystä etsitään?</translation>
    </message>
    <message>
        <source>&amp;täglich</source>
        <translation>&amp;päivittäin</translation>
    </message>
    <message>
        <source>&amp;wöchentlich</source>
        <translation>&amp;viikoittain</translation>
    </message>
    <message>
        <source>&amp;monatlich</source>
        <translation>&amp;kuukausittain</translation>
    </message>
    <message>
        <source>&amp;nie</source>
        <translation>e&amp;i koskaan</translation>
    </message>
    <message>
        <source>Jetzt &amp;suchen</source>
        <translation>&amp;Etsi nyt</translation>
    </message>
</context>
</TS>
