<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>JsonFile</name>
    <message>
        <source>it is a link to nothing (%1)</source>
        <translation>es ist eine Verknüpfung ins Leere (%1)</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>it is not a regular file but a device, FIFO or socket</source>
        <translation>es ist keine gewöhnliche Datei, sondern ein Gerät, ein FIFO oder ein Socket</translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>The log was not exported: %1 is not a local file.</source>
        <translation>Das Protokoll wurde nicht exportiert: %1 ist keine lokale Datei.</translation>
    </message>
    <message>
        <source>The log was not exported to %1 (%2); anything already there is left as it was.</source>
        <translation>Das Protokoll wurde nicht nach %1 exportiert (%2); was dort bereits lag, bleibt unverändert.</translation>
    </message>
</context>
</TS>
