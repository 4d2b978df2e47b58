<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AccessGrant</name>
    <message>
        <source>Not authorised: no polkit agent runs to ask for the password</source>
        <translation>Nicht berechtigt: Es läuft kein Polkit-Agent, der nach dem Passwort fragt</translation>
    </message>
    <message>
        <source>Not authorised</source>
        <translation>Nicht berechtigt</translation>
    </message>
    <message>
        <source>pkexec is missing: install the pkexec package</source>
        <translation>pkexec fehlt: Installieren Sie das Paket pkexec</translation>
    </message>
    <message>
        <source>Joltmate&apos;s helper is not installed</source>
        <translation>Das Hilfsprogramm von Joltmate ist nicht installiert</translation>
    </message>
    <message>
        <source>Cancelled: nothing was changed</source>
        <translation>Abgebrochen: Es wurde nichts geändert</translation>
    </message>
</context>
<context>
    <name>ActionCatalog</name>
    <message>
        <source>Lock Screen</source>
        <translation>Bildschirm sperren</translation>
    </message>
    <message>
        <source>Open App</source>
        <translation>Anwendung öffnen</translation>
    </message>
    <message>
        <source>No app is selected yet. Choose one in the Actions tab.</source>
        <translation>Es ist noch keine Anwendung gewählt. Wählen Sie eine im Reiter Aktionen.</translation>
    </message>
    <message>
        <source>Panic Mode</source>
        <translation>Panikmodus</translation>
    </message>
    <message>
        <source>Capture Screenshot</source>
        <translation>Bildschirmfoto aufnehmen</translation>
    </message>
    <message>
        <source>Shell Script</source>
        <translation>Shell-Skript</translation>
    </message>
    <message>
        <source>No shell script file is configured yet. Set one in the Actions tab.</source>
        <translation>Es ist noch keine Shell-Skript-Datei eingerichtet. Legen Sie eine im Reiter Aktionen fest.</translation>
    </message>
    <message>
        <source>Show Desktop</source>
        <translation>Arbeitsfläche anzeigen</translation>
    </message>
    <message>
        <source>Play Sound</source>
        <translation>Klang abspielen</translation>
    </message>
    <message>
        <source>Run Script</source>
        <translation>Skript ausführen</translation>
    </message>
    <message>
        <source>No script is configured yet. Set one in the Actions tab.</source>
        <translation>Es ist noch kein Skript eingerichtet. Legen Sie eines im Reiter Aktionen fest.</translation>
    </message>
</context>
<context>
    <name>ActionInfoCard</name>
    <message>
        <source>Not available here</source>
        <translation>Hier nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>ActionPickerRow</name>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
</context>
<context>
    <name>ActionsTabView</name>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
</context>
<context>
    <name>AddDeviceSheet</name>
    <message>
        <source>Add Device</source>
        <translation>Gerät hinzufügen</translation>
    </message>
    <message>
        <source>Connected now</source>
        <translation>Jetzt angeschlossen</translation>
    </message>
    <message>
        <source>No USB devices are connected, apart from hubs.</source>
        <translation>Außer Hubs sind keine USB-Geräte angeschlossen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Plug in a device now…</source>
        <translation>Schließen Sie jetzt ein Gerät an …</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>AlertDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>AppViewModel</name>
    <message>
        <source>%1 (tried)</source>
        <translation>%1 (getestet)</translation>
    </message>
    <message>
        <source>Joltmate: %1 failed</source>
        <translation>Joltmate: %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>Tried from the Triggers tab</source>
        <translation>Im Reiter Auslöser getestet</translation>
    </message>
</context>
<context>
    <name>AppleScriptActionCard</name>
    <message>
        <source>Scripts (*.js *.txt)</source>
        <translation>Skripte (*.js *.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Inline text</source>
        <translation>Eingebetteter Text</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Keine Datei gewählt</translation>
    </message>
    <message>
        <source>Choose Script File</source>
        <translation>Skriptdatei wählen</translation>
    </message>
    <message>
        <source>Script text</source>
        <translation>Skripttext</translation>
    </message>
</context>
<context>
    <name>BundledSound</name>
    <message>
        <source>Alert</source>
        <translation>Warnton</translation>
    </message>
    <message>
        <source>Camera Shutter</source>
        <translation>Kameraverschluss</translation>
    </message>
    <message>
        <source>Chime</source>
        <translation>Glockenspiel</translation>
    </message>
    <message>
        <source>Knock</source>
        <translation>Klopfen</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>Plopp</translation>
    </message>
    <message>
        <source>Siren</source>
        <translation>Sirene</translation>
    </message>
</context>
<context>
    <name>DesktopFileDialog</name>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>DeviceChoiceRow</name>
    <message>
        <source>serial %1</source>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>Lock the screen when it is removed</source>
        <translation>Beim Entfernen den Bildschirm sperren</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
</context>
<context>
    <name>DeviceRuleBook</name>
    <message>
        <source>Nothing was plugged in within %1 seconds.</source>
        <translation>Innerhalb von %1 Sekunden wurde nichts angeschlossen.</translation>
    </message>
    <message>
        <source>Detection was turned off.</source>
        <translation>Die Erkennung wurde ausgeschaltet.</translation>
    </message>
    <message>
        <source>USB devices are not being watched: turn detection on first.</source>
        <translation>USB-Geräte werden nicht überwacht: Schalten Sie zuerst die Erkennung ein.</translation>
    </message>
    <message>
        <source>Plug in the device now…</source>
        <translation>Schließen Sie das Gerät jetzt an …</translation>
    </message>
    <message>
        <source>That was a hub. Plug the device itself into it, or into the computer.</source>
        <translation>Das war ein Hub. Schließen Sie das Gerät selbst daran oder am Rechner an.</translation>
    </message>
</context>
<context>
    <name>DeviceRuleRow</name>
    <message>
        <source>any serial</source>
        <translation>jede Seriennummer</translation>
    </message>
    <message>
        <source>%1 · skipped: %2</source>
        <translation>%1 · übersprungen: %2</translation>
    </message>
    <message>
        <source>When</source>
        <translation>Wann</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Try</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>only serial %1</source>
        <translation>nur Seriennummer %1</translation>
    </message>
    <message>
        <source>Match any</source>
        <translation>Beliebiges zulassen</translation>
    </message>
    <message>
        <source>Match serial</source>
        <translation>Seriennummer prüfen</translation>
    </message>
</context>
<context>
    <name>DeviceRulesCard</name>
    <message>
        <source>Device Rules</source>
        <translation>Geräteregeln</translation>
    </message>
    <message>
        <source>Run an action when one particular device is plugged in or removed, instead of the USB trigger&apos;s action.</source>
        <translation>Eine Aktion ausführen, wenn ein bestimmtes Gerät angeschlossen oder entfernt wird, statt der Aktion des USB-Auslösers.</translation>
    </message>
    <message>
        <source>No device rules yet: add a device to run its own action.</source>
        <translation>Noch keine Geräteregeln: Fügen Sie ein Gerät hinzu, um eine eigene Aktion dafür auszuführen.</translation>
    </message>
    <message>
        <source>Add Device…</source>
        <translation>Gerät hinzufügen …</translation>
    </message>
</context>
<context>
    <name>EmptyLogsView</name>
    <message>
        <source>No logs yet</source>
        <translation>Noch keine Protokolle</translation>
    </message>
</context>
<context>
    <name>FileSelectionRow</name>
    <message>
        <source>Choose...</source>
        <translation>Wählen …</translation>
    </message>
</context>
<context>
    <name>GeneralTabView</name>
    <message>
        <source>Detection</source>
        <translation>Erkennung</translation>
    </message>
    <message>
        <source>Control how physical events are recognized.</source>
        <translation>Festlegen, wie körperliche Ereignisse erkannt werden.</translation>
    </message>
    <message>
        <source>Enable Detection</source>
        <translation>Erkennung aktivieren</translation>
    </message>
    <message>
        <source>Listen for slap and USB events.</source>
        <translation>Auf Klaps- und USB-Ereignisse achten.</translation>
    </message>
    <message>
        <source>Slap Sensitivity</source>
        <translation>Klaps-Empfindlichkeit</translation>
    </message>
    <message>
        <source>Lower = more sensitive</source>
        <translation>Niedriger = empfindlicher</translation>
    </message>
    <message>
        <source>Cooldown</source>
        <translation>Abklingzeit</translation>
    </message>
    <message>
        <source>Seconds between triggers</source>
        <translation>Sekunden zwischen Auslösungen</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Adds Joltmate to the session&apos;s autostart programs.</source>
        <translation>Fügt Joltmate den automatisch gestarteten Programmen der Sitzung hinzu.</translation>
    </message>
    <message>
        <source>Live Magnitude</source>
        <translation>Stärke live</translation>
    </message>
    <message>
        <source>Filtered acceleration over the last 10 seconds; the dashed line is the sensitivity.</source>
        <translation>Gefilterte Beschleunigung der letzten 10 Sekunden; die gestrichelte Linie ist die Empfindlichkeit.</translation>
    </message>
    <message>
        <source>No accelerometer</source>
        <translation>Kein Beschleunigungssensor</translation>
    </message>
    <message>
        <source>Startup and Notifications</source>
        <translation>Start und Benachrichtigungen</translation>
    </message>
    <message>
        <source>Joltmate in your desktop session.</source>
        <translation>Joltmate in Ihrer Desktop-Sitzung.</translation>
    </message>
    <message>
        <source>Notify when an action fails</source>
        <translation>Benachrichtigen, wenn eine Aktion fehlschlägt</translation>
    </message>
    <message>
        <source>A desktop notification says what went wrong; the Logs tab keeps it.</source>
        <translation>Eine Benachrichtigung sagt, was schiefging; der Reiter Protokolle behält es.</translation>
    </message>
    <message>
        <source>Test your slap</source>
        <translation>Klaps ausprobieren</translation>
    </message>
    <message>
        <source>Slap the laptop: nothing runs while testing.</source>
        <translation>Geben Sie dem Laptop einen Klaps: Während des Tests wird nichts ausgeführt.</translation>
    </message>
    <message>
        <source>Set Sensitivity</source>
        <translation>Empfindlichkeit festlegen</translation>
    </message>
</context>
<context>
    <name>GnomeShellIntegration</name>
    <message>
        <source>GNOME lets Joltmate hide and raise other applications&apos; windows only through Joltmate&apos;s GNOME Shell extension.</source>
        <translation>GNOME erlaubt Joltmate das Ausblenden und Hervorholen der Fenster anderer Anwendungen nur über die GNOME-Shell-Erweiterung von Joltmate.</translation>
    </message>
    <message>
        <source>Enable GNOME Integration</source>
        <translation>GNOME-Integration aktivieren</translation>
    </message>
    <message>
        <source>GNOME Integration could not be turned on: %1</source>
        <translation>Die GNOME-Integration konnte nicht eingeschaltet werden: %1</translation>
    </message>
    <message>
        <source>GNOME Integration is on.</source>
        <translation>Die GNOME-Integration ist eingeschaltet.</translation>
    </message>
    <message>
        <source>Joltmate&apos;s GNOME Shell extension is installed and turned on. GNOME loads a newly installed extension only when you log in: log out and back in to finish.</source>
        <translation>Die GNOME-Shell-Erweiterung von Joltmate ist installiert und eingeschaltet. GNOME lädt eine neu installierte Erweiterung erst bei der Anmeldung: Melden Sie sich zum Abschluss ab und wieder an.</translation>
    </message>
</context>
<context>
    <name>GuidanceTexts</name>
    <message>
        <source>Grant read access to the accelerometer (install Joltmate&apos;s udev rule, then log in again), then restart.</source>
        <translation>Lesezugriff auf den Beschleunigungssensor gewähren (die udev-Regel von Joltmate installieren, dann neu anmelden), danach neu starten.</translation>
    </message>
    <message>
        <source>No accelerometer found. A laptop with a built-in accelerometer is required.</source>
        <translation>Kein Beschleunigungssensor gefunden. Ein Laptop mit eingebautem Beschleunigungssensor wird benötigt.</translation>
    </message>
    <message>
        <source>The accelerometer is in use by iio-sensor-proxy (automatic screen rotation). Stop iio-sensor-proxy to use slap detection, then restart.</source>
        <translation>Der Beschleunigungssensor wird von iio-sensor-proxy benutzt (automatische Bildschirmdrehung). Beenden Sie iio-sensor-proxy, um die Klaps-Erkennung zu nutzen, und starten Sie dann neu.</translation>
    </message>
    <message>
        <source>Detects physical slaps on the laptop via accelerometer.</source>
        <translation>Erkennt Klapse auf den Laptop über den Beschleunigungssensor.</translation>
    </message>
    <message>
        <source>Toggles the window manager&apos;s Show Desktop, revealing the desktop.</source>
        <translation>Schaltet »Arbeitsfläche anzeigen« der Fensterverwaltung um und legt die Arbeitsfläche frei.</translation>
    </message>
    <message>
        <source>Locks the screen immediately. Unlock with your password as usual.</source>
        <translation>Sperrt den Bildschirm sofort. Entsperren wie gewohnt mit Ihrem Passwort.</translation>
    </message>
    <message>
        <source>Scripts run as JavaScript, with your user&apos;s permissions.</source>
        <translation>Skripte laufen als JavaScript, mit den Rechten Ihres Benutzers.</translation>
    </message>
    <message>
        <source>Detect slaps and USB events on your laptop,
then trigger actions like Panic Mode, sound playback, or script execution.</source>
        <translation>Klapse und USB-Ereignisse an Ihrem Laptop erkennen
und Aktionen wie Panikmodus, Klangwiedergabe oder Skriptausführung auslösen.</translation>
    </message>
    <message>
        <source>Required to hide windows in Panic Mode.
Click the button below to see which sessions allow it.</source>
        <translation>Nötig, um im Panikmodus Fenster auszublenden.
Klicken Sie auf den Knopf unten, um zu sehen, welche Sitzungen das erlauben.</translation>
    </message>
    <message>
        <source>Log in to a session that allows window control (see above) to continue.</source>
        <translation>Bitte in einer Sitzung mit Fenstersteuerung anmelden (siehe oben).</translation>
    </message>
    <message>
        <source>Run a script file or inline JavaScript text.</source>
        <translation>Eine Skriptdatei oder eingebetteten JavaScript-Text ausführen.</translation>
    </message>
    <message>
        <source>Triggered actions appear here, including shell script and JavaScript output.</source>
        <translation>Ausgelöste Aktionen erscheinen hier, samt der Ausgabe von Shell-Skripten und JavaScript.</translation>
    </message>
    <message>
        <source>Saves a screenshot of every display to your Desktop. On Wayland the desktop asks once for its screenshot permission.</source>
        <translation>Speichert ein Bildschirmfoto jedes Bildschirms auf Ihrem Schreibtisch. Unter Wayland fragt die Arbeitsumgebung einmal nach der Berechtigung für Bildschirmfotos.</translation>
    </message>
    <message>
        <source>Window control</source>
        <translation>Fenstersteuerung</translation>
    </message>
    <message>
        <source>Which Sessions Allow It</source>
        <translation>Welche Sitzungen das erlauben</translation>
    </message>
</context>
<context>
    <name>JoltmateApp</name>
    <message>
        <source>Click to open its release page.</source>
        <translation>Klicken, um die Seite der Veröffentlichung zu öffnen.</translation>
    </message>
    <message>
        <source>Joltmate %1 is available</source>
        <translation>Joltmate %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Joltmate is up to date</source>
        <translation>Joltmate ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Joltmate cannot check for updates: no update feed address is configured.</source>
        <translation>Joltmate kann nicht nach Aktualisierungen suchen: Es ist keine Adresse für Aktualisierungen eingerichtet.</translation>
    </message>
    <message>
        <source>Could not check for updates: %1</source>
        <translation>Suche nach Aktualisierungen fehlgeschlagen: %1</translation>
    </message>
</context>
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
    <name>LockScreenActionCard</name>
    <message>
        <source>Lock Screen</source>
        <translation>Bildschirm sperren</translation>
    </message>
    <message>
        <source>No setup required</source>
        <translation>Keine Einrichtung nötig</translation>
    </message>
</context>
<context>
    <name>LogEntryRow</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Weniger anzeigen</translation>
    </message>
    <message>
        <source>Show all</source>
        <translation>Alles anzeigen</translation>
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
<context>
    <name>LogsTabView</name>
    <message>
        <source>Export Logs</source>
        <translation>Protokolle exportieren</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Reiner Text (*.txt)</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>Triggered actions and script output appear here.</source>
        <translation>Ausgelöste Aktionen und Skriptausgaben erscheinen hier.</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Protokolle leeren</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Search source and output</source>
        <translation>Quelle und Ausgabe durchsuchen</translation>
    </message>
    <message>
        <source>Search the log</source>
        <translation>Protokoll durchsuchen</translation>
    </message>
    <message>
        <source>Log entries</source>
        <translation>Protokolleinträge</translation>
    </message>
</context>
<context>
    <name>MenuBarText</name>
    <message>
        <source>Detection disabled</source>
        <translation>Erkennung deaktiviert</translation>
    </message>
    <message>
        <source>Active — no trigger yet</source>
        <translation>Aktiv — noch nicht ausgelöst</translation>
    </message>
    <message>
        <source>Active — last trigger: just now</source>
        <translation>Aktiv — zuletzt ausgelöst: gerade eben</translation>
    </message>
    <message numerus="yes">
        <source>Active — last trigger: %n min ago</source>
        <translation>
            <numerusform>Aktiv — zuletzt ausgelöst: vor %n Min.</numerusform>
            <numerusform>Aktiv — zuletzt ausgelöst: vor %n Min.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1/%2 enabled</source>
        <extracomment>How many of the triggers (%2) are enabled (%1).</extracomment>
        <translation>%1/%2 aktiviert</translation>
    </message>
    <message>
        <source>1 device rule</source>
        <translation>1 Geräteregel</translation>
    </message>
    <message>
        <source>%1 device rules</source>
        <translation>%1 Geräteregeln</translation>
    </message>
    <message>
        <source>Joltmate: panic mode is on (Restore Windows in the panel)</source>
        <translation>Joltmate: Panikmodus ist an (»Wiederherstellen« im Panel)</translation>
    </message>
    <message>
        <source>Joltmate: detection paused</source>
        <translation>Joltmate: Erkennung pausiert</translation>
    </message>
    <message>
        <source>Joltmate: no accelerometer, USB triggers only</source>
        <translation>Joltmate: kein Beschleunigungssensor, nur USB-Auslöser</translation>
    </message>
    <message>
        <source>Joltmate: detection active</source>
        <translation>Joltmate: Erkennung aktiv</translation>
    </message>
    <message>
        <source>Joltmate: detection paused until %1</source>
        <extracomment>%1 is a time of day (&quot;17:40&quot;), when detection comes back on by itself.</extracomment>
        <translation>Joltmate: Erkennung pausiert bis %1</translation>
    </message>
    <message>
        <source>%1 failed just now: %2</source>
        <extracomment>The newest action run that failed: the action (%1) and why (%2).</extracomment>
        <translation>%1 ist gerade eben fehlgeschlagen: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 failed %n min ago: %2</source>
        <translation>
            <numerusform>%1 ist vor %n Minute fehlgeschlagen: %2</numerusform>
            <numerusform>%1 ist vor %n Minuten fehlgeschlagen: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MenuBarView</name>
    <message>
        <source>Detection</source>
        <translation>Erkennung</translation>
    </message>
    <message>
        <source>Watching enabled triggers</source>
        <translation>Aktivierte Auslöser werden überwacht</translation>
    </message>
    <message>
        <source>Triggers are paused</source>
        <translation>Auslöser sind pausiert</translation>
    </message>
    <message>
        <source>Enable Detection</source>
        <translation>Erkennung aktivieren</translation>
    </message>
    <message>
        <source>Triggers</source>
        <translation>Auslöser</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>Quit Joltmate</source>
        <translation>Joltmate beenden</translation>
    </message>
</context>
<context>
    <name>OpenAppActionCard</name>
    <message>
        <source>Open App</source>
        <translation>Anwendung öffnen</translation>
    </message>
    <message>
        <source>Launch or focus a selected application.</source>
        <translation>Eine gewählte Anwendung starten oder in den Vordergrund holen.</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>Anwendung wählen</translation>
    </message>
    <message>
        <source>Applications (*.desktop)</source>
        <translation>Anwendungen (*.desktop)</translation>
    </message>
    <message>
        <source>No app selected</source>
        <translation>Keine Anwendung gewählt</translation>
    </message>
    <message>
        <source>Search applications</source>
        <translation>Anwendungen durchsuchen</translation>
    </message>
    <message>
        <source>No application matches “%1”.</source>
        <translation>Keine Anwendung passt zu »%1«.</translation>
    </message>
    <message>
        <source>No installed applications were found.</source>
        <translation>Es wurden keine installierten Anwendungen gefunden.</translation>
    </message>
    <message>
        <source>Other…</source>
        <translation>Andere …</translation>
    </message>
    <message>
        <source>Launches the app, or brings it to the front if already running.</source>
        <translation>Startet die Anwendung oder holt sie nach vorne, wenn sie bereits läuft.</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Anwendungen</translation>
    </message>
</context>
<context>
    <name>PanicActionCard</name>
    <message>
        <source>Panic Mode</source>
        <translation>Panikmodus</translation>
    </message>
    <message>
        <source>Hides all windows and mutes audio.</source>
        <translation>Blendet alle Fenster aus und schaltet den Ton stumm.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
</context>
<context>
    <name>PanicBanner</name>
    <message>
        <source>Panic mode is active</source>
        <translation>Panikmodus aktiv</translation>
    </message>
    <message>
        <source>Restore Windows</source>
        <translation>Wiederherstellen</translation>
    </message>
</context>
<context>
    <name>ScreenshotActionCard</name>
    <message>
        <source>Capture Screenshot</source>
        <translation>Bildschirmfoto aufnehmen</translation>
    </message>
    <message>
        <source>No setup required</source>
        <translation>Keine Einrichtung nötig</translation>
    </message>
</context>
<context>
    <name>SettingsHeroHeader</name>
    <message>
        <source>Detection active</source>
        <translation>Erkennung aktiv</translation>
    </message>
    <message>
        <source>Detection disabled</source>
        <translation>Erkennung deaktiviert</translation>
    </message>
    <message>
        <source>Slap and USB automations are ready.</source>
        <translation>Klaps- und USB-Automatisierungen sind bereit.</translation>
    </message>
    <message>
        <source>Slap and USB automations are paused.</source>
        <translation>Klaps- und USB-Automatisierungen sind pausiert.</translation>
    </message>
</context>
<context>
    <name>SettingsSidebar</name>
    <message>
        <source>Control center</source>
        <translation>Kontrollzentrum</translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Triggers</source>
        <translation>Auslöser</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Protokolle</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Joltmate Settings</source>
        <translation>Joltmate-Einstellungen</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
</context>
<context>
    <name>ShellScriptActionCard</name>
    <message>
        <source>Shell Script</source>
        <translation>Shell-Skript</translation>
    </message>
    <message>
        <source>Run a local executable script on trigger.</source>
        <translation>Beim Auslösen ein lokales ausführbares Skript starten.</translation>
    </message>
    <message>
        <source>Choose Shell Script</source>
        <translation>Shell-Skript wählen</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Keine Datei gewählt</translation>
    </message>
    <message>
        <source>Script must include execute permission, such as chmod +x.</source>
        <translation>Das Skript muss ausführbar sein, etwa mit chmod +x.</translation>
    </message>
</context>
<context>
    <name>ShowDesktopActionCard</name>
    <message>
        <source>Show Desktop</source>
        <translation>Arbeitsfläche anzeigen</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
</context>
<context>
    <name>SlapTriggerCard</name>
    <message>
        <source>Slap Trigger</source>
        <translation>Klaps-Auslöser</translation>
    </message>
    <message>
        <source>Physical slap</source>
        <translation>Klaps aufs Gerät</translation>
    </message>
    <message>
        <source>Accelerometer event</source>
        <translation>Ereignis des Beschleunigungssensors</translation>
    </message>
</context>
<context>
    <name>SoundActionCard</name>
    <message>
        <source>Play Sound</source>
        <translation>Klang abspielen</translation>
    </message>
    <message>
        <source>Play a bundled sound or a custom audio file.</source>
        <translation>Einen mitgelieferten Klang oder eine eigene Audiodatei abspielen.</translation>
    </message>
    <message>
        <source>Choose Sound File</source>
        <translation>Klangdatei wählen</translation>
    </message>
    <message>
        <source>Audio files (*.mp3 *.m4a *.wav *.aiff *.aif *.caf)</source>
        <translation>Audiodateien (*.mp3 *.m4a *.wav *.aiff *.aif *.caf)</translation>
    </message>
    <message>
        <source>Sound Source</source>
        <translation>Klangquelle</translation>
    </message>
    <message>
        <source>Bundled</source>
        <translation>Mitgeliefert</translation>
    </message>
    <message>
        <source>Custom File</source>
        <translation>Eigene Datei</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Keine Datei gewählt</translation>
    </message>
    <message>
        <source>Default Sound</source>
        <translation>Standardklang</translation>
    </message>
    <message>
        <source>Supported: mp3, m4a, wav, aiff, caf</source>
        <translation>Unterstützt: mp3, m4a, wav, aiff, caf</translation>
    </message>
</context>
<context>
    <name>SourceStatus</name>
    <message>
        <source>Running: %1</source>
        <extracomment>%1 describes the device or source that runs.</extracomment>
        <translation>Läuft: %1</translation>
    </message>
    <message>
        <source>Not running: detection is off.</source>
        <translation>Läuft nicht: Die Erkennung ist aus.</translation>
    </message>
    <message>
        <source>Not running: %1</source>
        <translation>Läuft nicht: %1</translation>
    </message>
</context>
<context>
    <name>StatusBadge</name>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Needs setup</source>
        <translation>Einrichtung nötig</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>Restore Windows</source>
        <translation>Fenster wiederherstellen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Pause Detection for 1 Hour</source>
        <translation>Erkennung 1 Stunde pausieren</translation>
    </message>
    <message>
        <source>Resume Detection</source>
        <translation>Erkennung fortsetzen</translation>
    </message>
</context>
<context>
    <name>TrayPanel</name>
    <message>
        <source>accelerometer not readable</source>
        <extracomment>Shown after the slap trigger&apos;s name in the tray panel.</extracomment>
        <translation>Beschleunigungssensor nicht lesbar</translation>
    </message>
    <message>
        <source>no accelerometer</source>
        <translation>kein Beschleunigungssensor</translation>
    </message>
    <message>
        <source>accelerometer unavailable</source>
        <translation>Beschleunigungssensor nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>TriggerCard</name>
    <message>
        <source>Not configured: set it up in the Actions tab</source>
        <translation>Nicht eingerichtet: im Reiter Aktionen einrichten</translation>
    </message>
    <message>
        <source>Ran</source>
        <translation>Ausgeführt</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>TriggerCatalog</name>
    <message>
        <source>Slap</source>
        <translation>Klaps</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
</context>
<context>
    <name>TriggerHeaderRow</name>
    <message>
        <source>Try trigger</source>
        <translation>Auslöser testen</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
</context>
<context>
    <name>TriggerSummaryRow</name>
    <message>
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>On</source>
        <translation>An</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>No sensor</source>
        <translation>Kein Sensor</translation>
    </message>
</context>
<context>
    <name>TriggersTabView</name>
    <message>
        <source>Script Not Configured</source>
        <translation>Skript nicht eingerichtet</translation>
    </message>
    <message>
        <source>Go to Actions</source>
        <translation>Zu den Aktionen</translation>
    </message>
</context>
<context>
    <name>UpdateNoticeView</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Open Release Page</source>
        <translation>Seite der Veröffentlichung öffnen</translation>
    </message>
</context>
<context>
    <name>UsbTriggerCard</name>
    <message>
        <source>USB Trigger</source>
        <translation>USB-Auslöser</translation>
    </message>
    <message>
        <source>Detects USB device plug-in and removal events.</source>
        <translation>Erkennt das Anschließen und Entfernen von USB-Geräten.</translation>
    </message>
    <message>
        <source>USB device event</source>
        <translation>Ereignis eines USB-Geräts</translation>
    </message>
    <message>
        <source>Trigger on</source>
        <translation>Auslösen bei</translation>
    </message>
</context>
<context>
    <name>ViewText</name>
    <message>
        <source>Turn on detection to listen for slap and USB events.</source>
        <translation>Schalten Sie die Erkennung ein, um auf Klaps- und USB-Ereignisse zu achten.</translation>
    </message>
    <message>
        <source>Active - no trigger yet.</source>
        <translation>Aktiv – noch nicht ausgelöst.</translation>
    </message>
    <message>
        <source>Last trigger: just now.</source>
        <translation>Zuletzt ausgelöst: gerade eben.</translation>
    </message>
    <message numerus="yes">
        <source>Last trigger: %n min ago.</source>
        <translation>
            <numerusform>Zuletzt ausgelöst: vor %n Minute.</numerusform>
            <numerusform>Zuletzt ausgelöst: vor %n Minuten.</numerusform>
        </translation>
    </message>
    <message>
        <source>Plug in only</source>
        <translation>Nur Einstecken</translation>
    </message>
    <message>
        <source>Removal only</source>
        <translation>Nur Ausstecken</translation>
    </message>
    <message>
        <source>Plug in or removal</source>
        <translation>Ein-/Ausstecken</translation>
    </message>
    <message>
        <source>Sensitivity %1</source>
        <extracomment>%1 is the threshold in g, as &quot;0.20g&quot;.</extracomment>
        <translation>Empfindlichkeit %1</translation>
    </message>
    <message>
        <source>Cooldown %1</source>
        <extracomment>%1 is the time in seconds, as &quot;0.5s&quot;.</extracomment>
        <translation>Abklingzeit %1</translation>
    </message>
    <message>
        <source>1 log entry</source>
        <translation>1 Protokolleintrag</translation>
    </message>
    <message>
        <source>%1 log entries</source>
        <translation>%1 Protokolleinträge</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1&#xa0;g — would trigger at %2&#xa0;g</source>
        <extracomment>The units stay with their numbers (no-break spaces).</extracomment>
        <translation>%1&#xa0;g — würde bei %2&#xa0;g auslösen</translation>
    </message>
    <message>
        <source>%1&#xa0;g — would not trigger at %2&#xa0;g</source>
        <extracomment>The units stay with their numbers (no-break spaces).</extracomment>
        <translation>%1&#xa0;g — würde bei %2&#xa0;g nicht auslösen</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to %1</source>
        <translation>Willkommen bei %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Required Permission</source>
        <translation>Erforderliche Berechtigung</translation>
    </message>
    <message>
        <source>Permission granted</source>
        <translation>Berechtigung erteilt</translation>
    </message>
    <message>
        <source>Accelerometer</source>
        <translation>Beschleunigungssensor</translation>
    </message>
    <message>
        <source>Allow Access</source>
        <translation>Zugriff erlauben</translation>
    </message>
    <message>
        <source>Waiting for the administrator&apos;s password…</source>
        <translation>Warten auf das Passwort des Systemverwalters …</translation>
    </message>
    <message>
        <source>Readable, or none in this computer</source>
        <translation>Lesbar, oder keiner in diesem Rechner</translation>
    </message>
    <message>
        <source>Not readable: install the udev rule (see help)</source>
        <translation>Nicht lesbar: udev-Regel installieren (siehe Hilfe)</translation>
    </message>
    <message>
        <source>Cannot tell whether it can be read</source>
        <translation>Lesbarkeit lässt sich nicht feststellen</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Los geht’s</translation>
    </message>
    <message>
        <source>Continue Without Window Control</source>
        <translation>Ohne Fenstersteuerung fortfahren</translation>
    </message>
    <message>
        <source>Until then panic mode only mutes the sound and Show Desktop does nothing.</source>
        <translation>Bis dahin schaltet der Panikmodus nur den Ton stumm, und »Arbeitsfläche anzeigen« bewirkt nichts.</translation>
    </message>
</context>
<context>
    <name>WelcomeWindow</name>
    <message>
        <source>Click “%1” above so that panic mode can hide windows.</source>
        <translation>Klicken Sie oben auf „%1“, damit der Panikmodus Fenster ausblenden kann.</translation>
    </message>
    <message>
        <source>Welcome to Joltmate</source>
        <translation>Willkommen bei Joltmate</translation>
    </message>
    <message>
        <source>Rule installed: log out and in again to apply it</source>
        <translation>Regel installiert: Zum Anwenden ab- und wieder anmelden</translation>
    </message>
    <message>
        <source>Access granted</source>
        <translation>Zugriff gewährt</translation>
    </message>
</context>
</TS>
