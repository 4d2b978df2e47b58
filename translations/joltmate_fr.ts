<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AccessGrant</name>
    <message>
        <source>Not authorised: no polkit agent runs to ask for the password</source>
        <translation>Non autorisé : aucun agent polkit ne tourne pour demander le mot de passe</translation>
    </message>
    <message>
        <source>Not authorised</source>
        <translation>Non autorisé</translation>
    </message>
    <message>
        <source>pkexec is missing: install the pkexec package</source>
        <translation>pkexec est absent : installez le paquet pkexec</translation>
    </message>
    <message>
        <source>Joltmate&apos;s helper is not installed</source>
        <translation>L’assistant de Joltmate n’est pas installé</translation>
    </message>
    <message>
        <source>Cancelled: nothing was changed</source>
        <translation>Annulé : rien n’a été modifié</translation>
    </message>
</context>
<context>
    <name>ActionCatalog</name>
    <message>
        <source>Lock Screen</source>
        <translation>Verrouiller l’écran</translation>
    </message>
    <message>
        <source>Open App</source>
        <translation>Ouvrir une application</translation>
    </message>
    <message>
        <source>No app is selected yet. Choose one in the Actions tab.</source>
        <translation>Aucune application n’est encore choisie. Choisissez-en une dans l’onglet Actions.</translation>
    </message>
    <message>
        <source>Panic Mode</source>
        <translation>Mode panique</translation>
    </message>
    <message>
        <source>Capture Screenshot</source>
        <translation>Faire une capture d’écran</translation>
    </message>
    <message>
        <source>Shell Script</source>
        <translation>Script shell</translation>
    </message>
    <message>
        <source>No shell script file is configured yet. Set one in the Actions tab.</source>
        <translation>Aucun fichier de script shell n’est encore configuré. Définissez-en un dans l’onglet Actions.</translation>
    </message>
    <message>
        <source>Show Desktop</source>
        <translation>Afficher le bureau</translation>
    </message>
    <message>
        <source>Play Sound</source>
        <translation>Jouer un son</translation>
    </message>
    <message>
        <source>Run Script</source>
        <translation>Exécuter un script</translation>
    </message>
    <message>
        <source>No script is configured yet. Set one in the Actions tab.</source>
        <translation>Aucun script n’est encore configuré. Définissez-en un dans l’onglet Actions.</translation>
    </message>
</context>
<context>
    <name>ActionInfoCard</name>
    <message>
        <source>Not available here</source>
        <translation>Indisponible ici</translation>
    </message>
</context>
<context>
    <name>ActionPickerRow</name>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>ActionsTabView</name>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
</context>
<context>
    <name>AddDeviceSheet</name>
    <message>
        <source>Add Device</source>
        <translation>Ajouter un périphérique</translation>
    </message>
    <message>
        <source>Connected now</source>
        <translation>Branchés en ce moment</translation>
    </message>
    <message>
        <source>No USB devices are connected, apart from hubs.</source>
        <translation>Aucun périphérique USB n’est branché, à part des concentrateurs.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Plug in a device now…</source>
        <translation>Branchez un périphérique maintenant…</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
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
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>AppViewModel</name>
    <message>
        <source>%1 (tried)</source>
        <translation>%1 (test)</translation>
    </message>
    <message>
        <source>Joltmate: %1 failed</source>
        <translation>Joltmate : échec de « %1 »</translation>
    </message>
    <message>
        <source>Tried from the Triggers tab</source>
        <translation>Testé depuis l’onglet Déclencheurs</translation>
    </message>
</context>
<context>
    <name>AppleScriptActionCard</name>
    <message>
        <source>Scripts (*.js *.txt)</source>
        <translation>Scripts (*.js *.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Inline text</source>
        <translation>Texte intégré</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Aucun fichier choisi</translation>
    </message>
    <message>
        <source>Choose Script File</source>
        <translation>Choisir un fichier de script</translation>
    </message>
    <message>
        <source>Script text</source>
        <translation>Texte du script</translation>
    </message>
</context>
<context>
    <name>BundledSound</name>
    <message>
        <source>Alert</source>
        <translation>Alerte</translation>
    </message>
    <message>
        <source>Camera Shutter</source>
        <translation>Obturateur</translation>
    </message>
    <message>
        <source>Chime</source>
        <translation>Carillon</translation>
    </message>
    <message>
        <source>Knock</source>
        <translation>Toc toc</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>Siren</source>
        <translation>Sirène</translation>
    </message>
</context>
<context>
    <name>DesktopFileDialog</name>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
</context>
<context>
    <name>DeviceChoiceRow</name>
    <message>
        <source>serial %1</source>
        <translation>numéro de série %1</translation>
    </message>
    <message>
        <source>Lock the screen when it is removed</source>
        <translation>Verrouiller l’écran au retrait</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
</context>
<context>
    <name>DeviceRuleBook</name>
    <message>
        <source>Nothing was plugged in within %1 seconds.</source>
        <translation>Rien n’a été branché en %1 secondes.</translation>
    </message>
    <message>
        <source>Detection was turned off.</source>
        <translation>La détection a été désactivée.</translation>
    </message>
    <message>
        <source>USB devices are not being watched: turn detection on first.</source>
        <translation>Les périphériques USB ne sont pas surveillés : activez d’abord la détection.</translation>
    </message>
    <message>
        <source>Plug in the device now…</source>
        <translation>Branchez le périphérique maintenant…</translation>
    </message>
    <message>
        <source>That was a hub. Plug the device itself into it, or into the computer.</source>
        <translation>C’était un concentrateur. Branchez le périphérique lui-même dessus, ou sur l’ordinateur.</translation>
    </message>
</context>
<context>
    <name>DeviceRuleRow</name>
    <message>
        <source>any serial</source>
        <translation>tout numéro de série</translation>
    </message>
    <message>
        <source>%1 · skipped: %2</source>
        <translation>%1 · ignorée : %2</translation>
    </message>
    <message>
        <source>When</source>
        <translation>Quand</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Try</source>
        <translation>Tester</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>only serial %1</source>
        <translation>numéro de série %1 uniquement</translation>
    </message>
    <message>
        <source>Match any</source>
        <translation>Accepter tout</translation>
    </message>
    <message>
        <source>Match serial</source>
        <translation>Vérifier le numéro de série</translation>
    </message>
</context>
<context>
    <name>DeviceRulesCard</name>
    <message>
        <source>Device Rules</source>
        <translation>Règles par périphérique</translation>
    </message>
    <message>
        <source>Run an action when one particular device is plugged in or removed, instead of the USB trigger&apos;s action.</source>
        <translation>Exécuter une action quand un périphérique précis est branché ou retiré, à la place de l’action du déclencheur USB.</translation>
    </message>
    <message>
        <source>No device rules yet: add a device to run its own action.</source>
        <translation>Aucune règle par périphérique pour l’instant : ajoutez un périphérique pour lui associer sa propre action.</translation>
    </message>
    <message>
        <source>Add Device…</source>
        <translation>Ajouter un périphérique…</translation>
    </message>
</context>
<context>
    <name>EmptyLogsView</name>
    <message>
        <source>No logs yet</source>
        <translation>Aucun journal pour l’instant</translation>
    </message>
</context>
<context>
    <name>FileSelectionRow</name>
    <message>
        <source>Choose...</source>
        <translation>Choisir…</translation>
    </message>
</context>
<context>
    <name>GeneralTabView</name>
    <message>
        <source>Detection</source>
        <translation>Détection</translation>
    </message>
    <message>
        <source>Control how physical events are recognized.</source>
        <translation>Régler la reconnaissance des événements physiques.</translation>
    </message>
    <message>
        <source>Enable Detection</source>
        <translation>Activer la détection</translation>
    </message>
    <message>
        <source>Listen for slap and USB events.</source>
        <translation>Surveiller les tapes et les événements USB.</translation>
    </message>
    <message>
        <source>Slap Sensitivity</source>
        <translation>Sensibilité aux tapes</translation>
    </message>
    <message>
        <source>Lower = more sensitive</source>
        <translation>Plus bas = plus sensible</translation>
    </message>
    <message>
        <source>Cooldown</source>
        <translation>Délai de repos</translation>
    </message>
    <message>
        <source>Seconds between triggers</source>
        <translation>Secondes entre deux déclenchements</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Lancer à la connexion</translation>
    </message>
    <message>
        <source>Adds Joltmate to the session&apos;s autostart programs.</source>
        <translation>Ajoute Joltmate aux programmes lancés au démarrage de la session.</translation>
    </message>
    <message>
        <source>Live Magnitude</source>
        <translation>Intensité en direct</translation>
    </message>
    <message>
        <source>Filtered acceleration over the last 10 seconds; the dashed line is the sensitivity.</source>
        <translation>Accélération filtrée des 10 dernières secondes ; la ligne pointillée est la sensibilité.</translation>
    </message>
    <message>
        <source>No accelerometer</source>
        <translation>Aucun accéléromètre</translation>
    </message>
    <message>
        <source>Startup and Notifications</source>
        <translation>Démarrage et notifications</translation>
    </message>
    <message>
        <source>Joltmate in your desktop session.</source>
        <translation>Joltmate dans votre session de bureau.</translation>
    </message>
    <message>
        <source>Notify when an action fails</source>
        <translation>Avertir quand une action échoue</translation>
    </message>
    <message>
        <source>A desktop notification says what went wrong; the Logs tab keeps it.</source>
        <translation>Une notification indique ce qui a échoué ; l’onglet Journaux le conserve.</translation>
    </message>
    <message>
        <source>Test your slap</source>
        <translation>Tester votre tape</translation>
    </message>
    <message>
        <source>Slap the laptop: nothing runs while testing.</source>
        <translation>Donnez une tape au portable : rien ne s’exécute pendant le test.</translation>
    </message>
    <message>
        <source>Set Sensitivity</source>
        <translation>Régler la sensibilité</translation>
    </message>
</context>
<context>
    <name>GnomeShellIntegration</name>
    <message>
        <source>GNOME lets Joltmate hide and raise other applications&apos; windows only through Joltmate&apos;s GNOME Shell extension.</source>
        <translation>GNOME ne permet à Joltmate de masquer et de ramener les fenêtres des autres applications qu’au moyen de l’extension GNOME Shell de Joltmate.</translation>
    </message>
    <message>
        <source>Enable GNOME Integration</source>
        <translation>Activer l’intégration à GNOME</translation>
    </message>
    <message>
        <source>GNOME Integration could not be turned on: %1</source>
        <translation>L’intégration à GNOME n’a pas pu être activée : %1</translation>
    </message>
    <message>
        <source>GNOME Integration is on.</source>
        <translation>L’intégration à GNOME est activée.</translation>
    </message>
    <message>
        <source>Joltmate&apos;s GNOME Shell extension is installed and turned on. GNOME loads a newly installed extension only when you log in: log out and back in to finish.</source>
        <translation>L’extension GNOME Shell de Joltmate est installée et activée. GNOME ne charge une extension nouvellement installée qu’à la connexion : déconnectez-vous puis reconnectez-vous pour terminer.</translation>
    </message>
</context>
<context>
    <name>GuidanceTexts</name>
    <message>
        <source>Grant read access to the accelerometer (install Joltmate&apos;s udev rule, then log in again), then restart.</source>
        <translation>Accordez l’accès en lecture à l’accéléromètre (installez la règle udev de Joltmate, puis reconnectez-vous), puis redémarrez.</translation>
    </message>
    <message>
        <source>No accelerometer found. A laptop with a built-in accelerometer is required.</source>
        <translation>Aucun accéléromètre trouvé. Un portable avec un accéléromètre intégré est nécessaire.</translation>
    </message>
    <message>
        <source>The accelerometer is in use by iio-sensor-proxy (automatic screen rotation). Stop iio-sensor-proxy to use slap detection, then restart.</source>
        <translation>L’accéléromètre est utilisé par iio-sensor-proxy (rotation automatique de l’écran). Arrêtez iio-sensor-proxy pour utiliser la détection des tapes, puis redémarrez.</translation>
    </message>
    <message>
        <source>Detects physical slaps on the laptop via accelerometer.</source>
        <translation>Détecte les tapes sur le portable grâce à l’accéléromètre.</translation>
    </message>
    <message>
        <source>Toggles the window manager&apos;s Show Desktop, revealing the desktop.</source>
        <translation>Bascule « Afficher le bureau » du gestionnaire de fenêtres pour découvrir le bureau.</translation>
    </message>
    <message>
        <source>Locks the screen immediately. Unlock with your password as usual.</source>
        <translation>Verrouille l’écran immédiatement. Déverrouillez avec votre mot de passe comme d’habitude.</translation>
    </message>
    <message>
        <source>Scripts run as JavaScript, with your user&apos;s permissions.</source>
        <translation>Les scripts s’exécutent en JavaScript, avec les droits de votre utilisateur.</translation>
    </message>
    <message>
        <source>Detect slaps and USB events on your laptop,
then trigger actions like Panic Mode, sound playback, or script execution.</source>
        <translation>Détecter les tapes et les événements USB sur votre portable,
puis déclencher des actions comme le mode panique, la lecture d’un son ou l’exécution d’un script.</translation>
    </message>
    <message>
        <source>Required to hide windows in Panic Mode.
Click the button below to see which sessions allow it.</source>
        <translation>Nécessaire pour masquer les fenêtres en mode panique.
Cliquez sur le bouton ci-dessous pour voir quelles sessions le permettent.</translation>
    </message>
    <message>
        <source>Log in to a session that allows window control (see above) to continue.</source>
        <translation>Connectez-vous à une session avec contrôle des fenêtres (voir plus haut).</translation>
    </message>
    <message>
        <source>Run a script file or inline JavaScript text.</source>
        <translation>Exécuter un fichier de script ou un texte JavaScript intégré.</translation>
    </message>
    <message>
        <source>Triggered actions appear here, including shell script and JavaScript output.</source>
        <translation>Les actions déclenchées apparaissent ici, avec la sortie des scripts shell et JavaScript.</translation>
    </message>
    <message>
        <source>Saves a screenshot of every display to your Desktop. On Wayland the desktop asks once for its screenshot permission.</source>
        <translation>Enregistre une capture de chaque écran sur votre Bureau. Sous Wayland, le bureau demande une fois l’autorisation de faire des captures d’écran.</translation>
    </message>
    <message>
        <source>Window control</source>
        <translation>Contrôle des fenêtres</translation>
    </message>
    <message>
        <source>Which Sessions Allow It</source>
        <translation>Quelles sessions le permettent</translation>
    </message>
</context>
<context>
    <name>JoltmateApp</name>
    <message>
        <source>Click to open its release page.</source>
        <translation>Cliquez pour ouvrir la page de cette version.</translation>
    </message>
    <message>
        <source>Joltmate %1 is available</source>
        <translation>Joltmate %1 est disponible</translation>
    </message>
    <message>
        <source>Joltmate is up to date</source>
        <translation>Joltmate est à jour</translation>
    </message>
    <message>
        <source>Joltmate cannot check for updates: no update feed address is configured.</source>
        <translation>Joltmate ne peut pas rechercher de mises à jour : aucune adresse de flux de mises à jour n’est configurée.</translation>
    </message>
    <message>
        <source>Could not check for updates: %1</source>
        <translation>Impossible de rechercher des mises à jour : %1</translation>
    </message>
</context>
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
    <name>LockScreenActionCard</name>
    <message>
        <source>Lock Screen</source>
        <translation>Verrouiller l’écran</translation>
    </message>
    <message>
        <source>No setup required</source>
        <translation>Aucune configuration requise</translation>
    </message>
</context>
<context>
    <name>LogEntryRow</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Afficher moins</translation>
    </message>
    <message>
        <source>Show all</source>
        <translation>Tout afficher</translation>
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
<context>
    <name>LogsTabView</name>
    <message>
        <source>Export Logs</source>
        <translation>Exporter les journaux</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Texte brut (*.txt)</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Journaux</translation>
    </message>
    <message>
        <source>Triggered actions and script output appear here.</source>
        <translation>Les actions déclenchées et la sortie des scripts apparaissent ici.</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Effacer les journaux</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exporté vers %1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Erreurs</translation>
    </message>
    <message>
        <source>Search source and output</source>
        <translation>Rechercher dans la source et la sortie</translation>
    </message>
    <message>
        <source>Search the log</source>
        <translation>Rechercher dans le journal</translation>
    </message>
    <message>
        <source>Log entries</source>
        <translation>Entrées du journal</translation>
    </message>
</context>
<context>
    <name>MenuBarText</name>
    <message>
        <source>Detection disabled</source>
        <translation>Détection désactivée</translation>
    </message>
    <message>
        <source>Active — no trigger yet</source>
        <translation>Actif — aucun déclenchement pour l’instant</translation>
    </message>
    <message>
        <source>Active — last trigger: just now</source>
        <translation>Actif — dernier déclenchement : à l’instant</translation>
    </message>
    <message numerus="yes">
        <source>Active — last trigger: %n min ago</source>
        <translation>
            <numerusform>Actif — dernier déclenchement : il y a %n min</numerusform>
            <numerusform>Actif — dernier déclenchement : il y a %n min</numerusform>
        </translation>
    </message>
    <message>
        <source>%1/%2 enabled</source>
        <extracomment>How many of the triggers (%2) are enabled (%1).</extracomment>
        <translation>%1/%2 activés</translation>
    </message>
    <message>
        <source>1 device rule</source>
        <translation>1 règle de périphérique</translation>
    </message>
    <message>
        <source>%1 device rules</source>
        <translation>%1 règles de périphérique</translation>
    </message>
    <message>
        <source>Joltmate: panic mode is on (Restore Windows in the panel)</source>
        <translation>Joltmate : le mode panique est actif (« Tout restaurer » dans le panneau)</translation>
    </message>
    <message>
        <source>Joltmate: detection paused</source>
        <translation>Joltmate : détection en pause</translation>
    </message>
    <message>
        <source>Joltmate: no accelerometer, USB triggers only</source>
        <translation>Joltmate : pas d’accéléromètre, déclencheurs USB seulement</translation>
    </message>
    <message>
        <source>Joltmate: detection active</source>
        <translation>Joltmate : détection active</translation>
    </message>
    <message>
        <source>Joltmate: detection paused until %1</source>
        <extracomment>%1 is a time of day (&quot;17:40&quot;), when detection comes back on by itself.</extracomment>
        <translation>Joltmate : détection en pause jusqu’à %1</translation>
    </message>
    <message>
        <source>%1 failed just now: %2</source>
        <extracomment>The newest action run that failed: the action (%1) and why (%2).</extracomment>
        <translation>%1 a échoué à l’instant : %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 failed %n min ago: %2</source>
        <translation>
            <numerusform>%1 a échoué il y a %n min : %2</numerusform>
            <numerusform>%1 a échoué il y a %n min : %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MenuBarView</name>
    <message>
        <source>Detection</source>
        <translation>Détection</translation>
    </message>
    <message>
        <source>Watching enabled triggers</source>
        <translation>Surveillance des déclencheurs activés</translation>
    </message>
    <message>
        <source>Triggers are paused</source>
        <translation>Les déclencheurs sont en pause</translation>
    </message>
    <message>
        <source>Enable Detection</source>
        <translation>Activer la détection</translation>
    </message>
    <message>
        <source>Triggers</source>
        <translation>Déclencheurs</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>Quit Joltmate</source>
        <translation>Quitter Joltmate</translation>
    </message>
</context>
<context>
    <name>OpenAppActionCard</name>
    <message>
        <source>Open App</source>
        <translation>Ouvrir une application</translation>
    </message>
    <message>
        <source>Launch or focus a selected application.</source>
        <translation>Lancer une application choisie ou lui donner le focus.</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>Choisir une application</translation>
    </message>
    <message>
        <source>Applications (*.desktop)</source>
        <translation>Applications (*.desktop)</translation>
    </message>
    <message>
        <source>No app selected</source>
        <translation>Aucune application choisie</translation>
    </message>
    <message>
        <source>Search applications</source>
        <translation>Rechercher des applications</translation>
    </message>
    <message>
        <source>No application matches “%1”.</source>
        <translation>Aucune application ne correspond à « %1 ».</translation>
    </message>
    <message>
        <source>No installed applications were found.</source>
        <translation>Aucune application installée n’a été trouvée.</translation>
    </message>
    <message>
        <source>Other…</source>
        <translation>Autre…</translation>
    </message>
    <message>
        <source>Launches the app, or brings it to the front if already running.</source>
        <translation>Lance l’application, ou la met au premier plan si elle est déjà lancée.</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Applications</translation>
    </message>
</context>
<context>
    <name>PanicActionCard</name>
    <message>
        <source>Panic Mode</source>
        <translation>Mode panique</translation>
    </message>
    <message>
        <source>Hides all windows and mutes audio.</source>
        <translation>Masque toutes les fenêtres et coupe le son.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
</context>
<context>
    <name>PanicBanner</name>
    <message>
        <source>Panic mode is active</source>
        <translation>Mode panique actif</translation>
    </message>
    <message>
        <source>Restore Windows</source>
        <translation>Tout restaurer</translation>
    </message>
</context>
<context>
    <name>ScreenshotActionCard</name>
    <message>
        <source>Capture Screenshot</source>
        <translation>Faire une capture d’écran</translation>
    </message>
    <message>
        <source>No setup required</source>
        <translation>Aucune configuration requise</translation>
    </message>
</context>
<context>
    <name>SettingsHeroHeader</name>
    <message>
        <source>Detection active</source>
        <translation>Détection active</translation>
    </message>
    <message>
        <source>Detection disabled</source>
        <translation>Détection désactivée</translation>
    </message>
    <message>
        <source>Slap and USB automations are ready.</source>
        <translation>Les automatisations par tape et USB sont prêtes.</translation>
    </message>
    <message>
        <source>Slap and USB automations are paused.</source>
        <translation>Les automatisations par tape et USB sont en pause.</translation>
    </message>
</context>
<context>
    <name>SettingsSidebar</name>
    <message>
        <source>Control center</source>
        <translation>Centre de contrôle</translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Triggers</source>
        <translation>Déclencheurs</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Journaux</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Joltmate Settings</source>
        <translation>Paramètres de Joltmate</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
</context>
<context>
    <name>ShellScriptActionCard</name>
    <message>
        <source>Shell Script</source>
        <translation>Script shell</translation>
    </message>
    <message>
        <source>Run a local executable script on trigger.</source>
        <translation>Exécuter un script local exécutable au déclenchement.</translation>
    </message>
    <message>
        <source>Choose Shell Script</source>
        <translation>Choisir un script shell</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Aucun fichier choisi</translation>
    </message>
    <message>
        <source>Script must include execute permission, such as chmod +x.</source>
        <translation>Le script doit avoir le droit d’exécution, par exemple avec chmod +x.</translation>
    </message>
</context>
<context>
    <name>ShowDesktopActionCard</name>
    <message>
        <source>Show Desktop</source>
        <translation>Afficher le bureau</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
</context>
<context>
    <name>SlapTriggerCard</name>
    <message>
        <source>Slap Trigger</source>
        <translation>Déclencheur par tape</translation>
    </message>
    <message>
        <source>Physical slap</source>
        <translation>Tape physique</translation>
    </message>
    <message>
        <source>Accelerometer event</source>
        <translation>Événement de l’accéléromètre</translation>
    </message>
</context>
<context>
    <name>SoundActionCard</name>
    <message>
        <source>Play Sound</source>
        <translation>Jouer un son</translation>
    </message>
    <message>
        <source>Play a bundled sound or a custom audio file.</source>
        <translation>Jouer un son fourni ou un fichier audio personnalisé.</translation>
    </message>
    <message>
        <source>Choose Sound File</source>
        <translation>Choisir un fichier son</translation>
    </message>
    <message>
        <source>Audio files (*.mp3 *.m4a *.wav *.aiff *.aif *.caf)</source>
        <translation>Fichiers audio (*.mp3 *.m4a *.wav *.aiff *.aif *.caf)</translation>
    </message>
    <message>
        <source>Sound Source</source>
        <translation>Source du son</translation>
    </message>
    <message>
        <source>Bundled</source>
        <translation>Fourni</translation>
    </message>
    <message>
        <source>Custom File</source>
        <translation>Fichier personnalisé</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Aucun fichier choisi</translation>
    </message>
    <message>
        <source>Default Sound</source>
        <translation>Son par défaut</translation>
    </message>
    <message>
        <source>Supported: mp3, m4a, wav, aiff, caf</source>
        <translation>Formats pris en charge : mp3, m4a, wav, aiff, caf</translation>
    </message>
</context>
<context>
    <name>SourceStatus</name>
    <message>
        <source>Running: %1</source>
        <extracomment>%1 describes the device or source that runs.</extracomment>
        <translation>En marche : %1</translation>
    </message>
    <message>
        <source>Not running: detection is off.</source>
        <translation>Arrêté : la détection est désactivée.</translation>
    </message>
    <message>
        <source>Not running: %1</source>
        <translation>Arrêté : %1</translation>
    </message>
</context>
<context>
    <name>StatusBadge</name>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Needs setup</source>
        <translation>À configurer</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>Restore Windows</source>
        <translation>Restaurer les fenêtres</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Paramètres…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Pause Detection for 1 Hour</source>
        <translation>Suspendre la détection pendant 1 heure</translation>
    </message>
    <message>
        <source>Resume Detection</source>
        <translation>Reprendre la détection</translation>
    </message>
</context>
<context>
    <name>TrayPanel</name>
    <message>
        <source>accelerometer not readable</source>
        <extracomment>Shown after the slap trigger&apos;s name in the tray panel.</extracomment>
        <translation>accéléromètre illisible</translation>
    </message>
    <message>
        <source>no accelerometer</source>
        <translation>aucun accéléromètre</translation>
    </message>
    <message>
        <source>accelerometer unavailable</source>
        <translation>accéléromètre indisponible</translation>
    </message>
</context>
<context>
    <name>TriggerCard</name>
    <message>
        <source>Not configured: set it up in the Actions tab</source>
        <translation>Non configurée : configurez-la dans l’onglet Actions</translation>
    </message>
    <message>
        <source>Ran</source>
        <translation>Exécutée</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Échec : %1</translation>
    </message>
</context>
<context>
    <name>TriggerCatalog</name>
    <message>
        <source>Slap</source>
        <translation>Tape</translation>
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
        <translation>Tester</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Activé</translation>
    </message>
</context>
<context>
    <name>TriggerSummaryRow</name>
    <message>
        <source>Disabled</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Actif</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Inactif</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>No sensor</source>
        <translation>Aucun capteur</translation>
    </message>
</context>
<context>
    <name>TriggersTabView</name>
    <message>
        <source>Script Not Configured</source>
        <translation>Script non configuré</translation>
    </message>
    <message>
        <source>Go to Actions</source>
        <translation>Aller aux actions</translation>
    </message>
</context>
<context>
    <name>UpdateNoticeView</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Open Release Page</source>
        <translation>Ouvrir la page de la version</translation>
    </message>
</context>
<context>
    <name>UsbTriggerCard</name>
    <message>
        <source>USB Trigger</source>
        <translation>Déclencheur USB</translation>
    </message>
    <message>
        <source>Detects USB device plug-in and removal events.</source>
        <translation>Détecte le branchement et le retrait USB.</translation>
    </message>
    <message>
        <source>USB device event</source>
        <translation>Événement de périphérique USB</translation>
    </message>
    <message>
        <source>Trigger on</source>
        <translation>Déclencher sur</translation>
    </message>
</context>
<context>
    <name>ViewText</name>
    <message>
        <source>Turn on detection to listen for slap and USB events.</source>
        <translation>Activez la détection pour surveiller les tapes et les événements USB.</translation>
    </message>
    <message>
        <source>Active - no trigger yet.</source>
        <translation>Actif – aucun déclenchement pour l’instant.</translation>
    </message>
    <message>
        <source>Last trigger: just now.</source>
        <translation>Dernier déclenchement : à l’instant.</translation>
    </message>
    <message numerus="yes">
        <source>Last trigger: %n min ago.</source>
        <translation>
            <numerusform>Dernier déclenchement : il y a %n minute.</numerusform>
            <numerusform>Dernier déclenchement : il y a %n minutes.</numerusform>
        </translation>
    </message>
    <message>
        <source>Plug in only</source>
        <translation>Branché seul</translation>
    </message>
    <message>
        <source>Removal only</source>
        <translation>Retiré seul</translation>
    </message>
    <message>
        <source>Plug in or removal</source>
        <translation>Branché/retiré</translation>
    </message>
    <message>
        <source>Sensitivity %1</source>
        <extracomment>%1 is the threshold in g, as &quot;0.20g&quot;.</extracomment>
        <translation>Sensibilité %1</translation>
    </message>
    <message>
        <source>Cooldown %1</source>
        <extracomment>%1 is the time in seconds, as &quot;0.5s&quot;.</extracomment>
        <translation>Repos %1</translation>
    </message>
    <message>
        <source>1 log entry</source>
        <translation>1 entrée de journal</translation>
    </message>
    <message>
        <source>%1 log entries</source>
        <translation>%1 entrées de journal</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>%1&#xa0;g — would trigger at %2&#xa0;g</source>
        <extracomment>The units stay with their numbers (no-break spaces).</extracomment>
        <translation>%1&#xa0;g — se déclencherait à %2&#xa0;g</translation>
    </message>
    <message>
        <source>%1&#xa0;g — would not trigger at %2&#xa0;g</source>
        <extracomment>The units stay with their numbers (no-break spaces).</extracomment>
        <translation>%1&#xa0;g — ne se déclencherait pas à %2&#xa0;g</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to %1</source>
        <translation>Bienvenue dans %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Required Permission</source>
        <translation>Autorisation requise</translation>
    </message>
    <message>
        <source>Permission granted</source>
        <translation>Autorisation accordée</translation>
    </message>
    <message>
        <source>Accelerometer</source>
        <translation>Accéléromètre</translation>
    </message>
    <message>
        <source>Allow Access</source>
        <translation>Autoriser l’accès</translation>
    </message>
    <message>
        <source>Waiting for the administrator&apos;s password…</source>
        <translation>En attente du mot de passe administrateur…</translation>
    </message>
    <message>
        <source>Readable, or none in this computer</source>
        <translation>Lisible, ou absent de cet ordinateur</translation>
    </message>
    <message>
        <source>Not readable: install the udev rule (see help)</source>
        <translation>Illisible : installez la règle udev (voir l’aide)</translation>
    </message>
    <message>
        <source>Cannot tell whether it can be read</source>
        <translation>Impossible de savoir s’il est lisible</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Commencer</translation>
    </message>
    <message>
        <source>Continue Without Window Control</source>
        <translation>Continuer sans contrôle des fenêtres</translation>
    </message>
    <message>
        <source>Until then panic mode only mutes the sound and Show Desktop does nothing.</source>
        <translation>D’ici là, le mode panique coupe seulement le son et « Afficher le bureau » ne fait rien.</translation>
    </message>
</context>
<context>
    <name>WelcomeWindow</name>
    <message>
        <source>Click “%1” above so that panic mode can hide windows.</source>
        <translation>Cliquez sur « %1 » ci-dessus pour que le mode panique puisse masquer les fenêtres.</translation>
    </message>
    <message>
        <source>Welcome to Joltmate</source>
        <translation>Bienvenue dans Joltmate</translation>
    </message>
    <message>
        <source>Rule installed: log out and in again to apply it</source>
        <translation>Règle installée : déconnectez-vous puis reconnectez-vous pour l’appliquer</translation>
    </message>
    <message>
        <source>Access granted</source>
        <translation>Accès accordé</translation>
    </message>
</context>
</TS>
