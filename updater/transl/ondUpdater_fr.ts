<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="de_DE">
<context>
    <name>UpdaterPlugin</name>
    <message>
        <source>Keine Online-Aktualisierung</source>
        <translation>Aucune mise à jour en ligne</translation>
    </message>
    <message>
        <source>Für %1 ist zur Zeit keine Online-Aktualisierung verfügbar.</source>
        <translation>Aucune mise à jour gratuite en ligne n'est disponible pour %1 actuellement.</translation>
    </message>
    <message>
        <source>Online-Aktualisierung verfügbar</source>
        <translation>Mise à jour en ligne disponible</translation>
    </message>
    <message>
        <source>Für %1 ist eine Online-Aktualisierung verfügbar. Möchten Sie diese jetzt installieren?
Das Programm muss dafür beendet werden.</source>
        <translation>Une mise à jour en ligne est disponible pour %1. Voulez-vous l'installer maintenant ?
Le programme doit être fermé pour cela.</translation>
    </message>
    <message>
        <source>Achtung</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Es konnte nicht ermittelt werden, ob ein Online-Aktualisierung für %1 verfügbar ist.</source>
        <translation>Impossible de déterminer si une mise à jour en ligne est disponible pour %1.</translation>
    </message>
    <message>
        <source>Setup nicht gefunden</source>
        <translation>Programme d'installation introuvable</translation>
    </message>
    <message>
        <source>Das Setup-Programm wurde nicht gefunden.</source>
        <translation>Le programme d'installation est introuvable.</translation>
    </message>
    <message>
        <source>Setup nicht gestartet</source>
        <translation>Programme d'installation non démarré</translation>
    </message>
    <message>
        <source>Das Setup-Programm konnte nicht gestartet werden.</source>
        <translation>Le programme d'installation n'a pas pu être démarré.</translation>
    </message>
</context>
<context>
    <name>configDlg</name>
    <message>
        <source>Online-Aktualisierung</source>
        <translation>Mise à jour en ligne</translation>
    </message>
    <message>
        <source>In welchem Intervall soll nach einer kostenlosen Online-Aktualisierung gesucht werden?</source>
        <translation>À quelle fréquence faut-il rechercher une mise à jour gratuite en ligne ?</translation>
    </message>
    <message>
        <source>&amp;täglich</source>
        <translation>&amp;quotidienne</translation>
    </message>
    <message>
        <source>&amp;wöchentlich</source>
        <translation>&amp;hebdomadaire</translation>
    </message>
    <message>
        <source>&amp;monatlich</source>
        <translation>&amp;mensuelle</translation>
    </message>
    <message>
        <source>&amp;nie</source>
        <translation>&amp;jamais</translation>
    </message>
    <message>
        <source>Jetzt &amp;suchen</source>
        <translation>&amp;Rechercher maintenant</translation>
    </message>
</context>
</TS>
