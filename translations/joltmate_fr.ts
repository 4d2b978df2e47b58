<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>JsonFile</name>
    <message>
        <source>it is a link to nothing (%1)</source>
        <translation>c’est un lien vers rien (%1)</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>c’est un dossier</translation>
    </message>
    <message>
        <source>it is not a regular file but a device, FIFO or socket</source>
        <translation>ce n’est pas un fichier ordinaire mais un périphérique, une FIFO ou un socket</translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>The log was not exported: %1 is not a local file.</source>
        <translation>Le journal n’a pas été exporté : %1 n’est pas un fichier local.</translation>
    </message>
    <message>
        <source>The log was not exported to %1 (%2); anything already there is left as it was.</source>
        <translation>Le journal n’a pas été exporté vers %1 (%2) ; ce qui s’y trouvait déjà reste tel quel.</translation>
    </message>
</context>
</TS>
