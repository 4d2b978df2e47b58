// The views in the session's language: run once per language by the rig (LANG=de_DE.UTF-8,
// fr_FR.UTF-8, and English, the source language). A few texts of each settings tab, of the
// tray panel and of the welcome window, the plurals, the tray tooltip, and Qt's own texts in
// the same language.
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Platform/AccessGrant.h"
#include "Platform/FeedFetch.h"
#include "Platform/Permissions.h"
#include "Platform/Platform.h"
#include "Platform/Updater.h"
#include "Translations.h"
#include "Updates/FeedUpdater.h"
#include "Views/MenuBarText.h"
#include "Views/SettingsWindow.h"
#include "Views/TrayPanel.h"
#include "Views/ViewText.h"
#include "Views/WelcomeWindow.h"
#include "support/fakes/FakeAccelerometer.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

namespace {

// The language the rig started this run in: "de", "fr" or "" for English.
QString sessionLanguage()
{
    // "de_DE.UTF-8" gives "de", while "C.UTF-8" gives an empty string, the same value that stands
    // for the untranslated source texts. An unset LANG is empty too.
    const QString lang = qEnvironmentVariable("LANG");
    return lang.startsWith(QLatin1String("C.")) ? QString() : lang.left(2);
}

// Every text the window's items show.
void collectTexts(QQuickItem *item, QStringList *texts)
{
    // Items without a text property return an invalid variant, which the type check skips.
    // isVisible() is also false when an ancestor is hidden, so a text inside a hidden page does
    // not count as shown.
    const QVariant text = item->property("text");
    if (text.userType() == QMetaType::QString && item->isVisible())
        texts->append(text.toString());
    // Goes through the visual children, so the texts come out in tree order, a parent's before
    // those of its children.
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// Answers no to both permission questions whatever the machine running the test allows, so the
// welcome window is checked in the same state everywhere.
class NoWindowControl : public Permissions {
public:
    bool canControlOtherWindows() override { return false; }
    AccelerometerDevice::Access accelerometerAccess() override
    {
        return AccelerometerDevice::Access::denied;
    }
};

// Walks the tree afresh on each call, so a caller that polls sees texts that have appeared since
// the last look. The window's title is not among them, as it is not an item.
QStringList textsOf(QQuickWindow *window)
{
    QStringList texts;
    collectTexts(window->contentItem(), &texts);
    return texts;
}

// Per language: the window's title, then a text each tab shows.
struct Expected {
    // The index into tabs is the value the test gives the window's selectedTab property, 0 to 3,
    // so the order here must follow the order of the tabs.
    QString title;
    QStringList tabs[4];
    QString oneMinute, twoMinutes, panelTwoMinutes, cancel, toolTip;
    QStringList panel, welcome;
};

// A language other than "de" or "fr", the empty one included, gets the English texts. The lists
// are matched against whole item texts, not parts of them, so punctuation and spacing count: a
// missing full stop fails the test.
Expected expected(const QString &language)
{
    if (language == QLatin1String("de"))
        return {QStringLiteral("Joltmate-Einstellungen"),
                {{QStringLiteral("Allgemein"), QStringLiteral("Erkennung aktivieren"),
                  QStringLiteral("Klaps-Empfindlichkeit")},
                 {QStringLiteral("Klaps-Auslöser"), QStringLiteral("USB-Auslöser"),
                  QStringLiteral("Auslöser testen")},
                 {QStringLiteral("Klang abspielen"), QStringLiteral("Bildschirm sperren"),
                  QStringLiteral("Arbeitsfläche anzeigen")},
                 {QStringLiteral("Ausgelöste Aktionen und Skriptausgaben erscheinen hier."),
                  QStringLiteral("Noch keine Protokolle")}},
                QStringLiteral("Zuletzt ausgelöst: vor 1 Minute."),
                QStringLiteral("Zuletzt ausgelöst: vor 2 Minuten."),
                QStringLiteral("Aktiv \u2014 zuletzt ausgelöst: vor 2 Min."),
                QStringLiteral("Abbrechen"),
                QStringLiteral("Joltmate: Erkennung pausiert"),
                {QStringLiteral("Einstellungen"), QStringLiteral("Joltmate beenden"),
                 QStringLiteral("Panikmodus aktiv")},
                {QStringLiteral("Willkommen bei Joltmate"),
                 QStringLiteral("Erforderliche Berechtigung"),
                 QStringLiteral("Ohne Fenstersteuerung fortfahren")}};
    if (language == QLatin1String("fr"))
        return {
            // The apostrophes here are typographic (’), and a straight one would not match.
            QStringLiteral("Paramètres de Joltmate"),
            {{QStringLiteral("Général"), QStringLiteral("Activer la détection"),
              QStringLiteral("Sensibilité aux tapes")},
             {QStringLiteral("Déclencheur par tape"), QStringLiteral("Déclencheur USB"),
              QStringLiteral("Tester")},
             {QStringLiteral("Jouer un son"), QStringLiteral("Verrouiller l’écran"),
              QStringLiteral("Afficher le bureau")},
             {QStringLiteral("Les actions déclenchées et la sortie des scripts apparaissent ici."),
              QStringLiteral("Aucun journal pour l’instant")}},
            QStringLiteral("Dernier déclenchement : il y a 1 minute."),
            QStringLiteral("Dernier déclenchement : il y a 2 minutes."),
            QStringLiteral("Actif \u2014 dernier déclenchement : il y a 2 min"),
            QStringLiteral("Annuler"),
            QStringLiteral("Joltmate : détection en pause"),
            {QStringLiteral("Paramètres"), QStringLiteral("Quitter Joltmate"),
             QStringLiteral("Mode panique actif")},
            {QStringLiteral("Bienvenue dans Joltmate"), QStringLiteral("Autorisation requise"),
             QStringLiteral("Continuer sans contrôle des fenêtres")}};
    // English, the source texts, word for word.
    return {QStringLiteral("Joltmate Settings"),
            {{QStringLiteral("General"), QStringLiteral("Enable Detection"),
              QStringLiteral("Slap Sensitivity")},
             {QStringLiteral("Slap Trigger"), QStringLiteral("USB Trigger"),
              QStringLiteral("Try trigger")},
             {QStringLiteral("Play Sound"), QStringLiteral("Lock Screen"),
              QStringLiteral("Show Desktop")},
             {QStringLiteral("Triggered actions and script output appear here."),
              QStringLiteral("No logs yet")}},
            QStringLiteral("Last trigger: 1 min ago."),
            QStringLiteral("Last trigger: 2 min ago."),
            QStringLiteral("Active \u2014 last trigger: 2 min ago"),
            QStringLiteral("Cancel"),
            QStringLiteral("Joltmate: detection paused"),
            {QStringLiteral("Settings"), QStringLiteral("Quit Joltmate"),
             QStringLiteral("Panic mode is active")},
            {QStringLiteral("Welcome to Joltmate"), QStringLiteral("Required Permission"),
             QStringLiteral("Continue Without Window Control")}};
}

} // namespace

// QtTest runs initTestCase() first, and the other slots use the m_language it stores to pick their
// expected texts.
class TranslationsTest : public QObject {
    Q_OBJECT

    QString m_language;

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before any view is built, so that texts looked up from here on are already
        // translated. The result is the language in use, empty for English.
        m_language = Translations::install(QCoreApplication::instance());
        qInfo("LANG=%s: %s", qPrintable(qEnvironmentVariable("LANG")),
              m_language.isEmpty() ? "English" : qPrintable(m_language));
        // A catalogue that failed to load shows up here, and QtTest then skips the remaining slots
        // instead of failing each of them on its texts.
        QCOMPARE(m_language, sessionLanguage());
    }

    void qtsOwnTextsSpeakTheSameLanguage()
    {
        // This context and text belong to Qt's own catalogue, not the application's, so German and
        // French pass only if that one is loaded as well. Without a translation, translate()
        // returns the source text, which is what the English run expects.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 expected(m_language).cancel);
    }

    void pluralsAndComputedTexts()
    {
        const Expected e = expected(m_language);
        // One fixed time is handed to each call as the present, so the ages do not depend on how
        // long the test takes.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // 61 seconds is one whole minute and takes the singular form. The 150 seconds below are
        // two and a half minutes, shown as 2, and take the plural.
        QCOMPARE(ViewText::heroSubtitle(true, now.addSecs(-61), now), e.oneMinute);
        QCOMPARE(ViewText::heroSubtitle(true, now.addSecs(-150), now), e.twoMinutes);
        // The same 150 seconds in the panel's wording, which is a separate text with its own
        // plural: German shortens it to "Min." here.
        QCOMPARE(MenuBarText::statusLine(true, now.addSecs(-150), now), e.panelTwoMinutes);
        QCOMPARE(MenuBarText::trayToolTip(false, false, true), e.toolTip);
    }

    void everyTabSpeaksTheLanguage()
    {
        PlatformServices services = PlatformServices::system();
        // Replaced before the view model is built from the services, so the fake is what it
        // receives and no real sensor is needed.
        services.accelerometer = std::make_shared<FakeAccelerometer>();
        AppViewModel viewModel(services);
        LogStore log(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        // Holds plain pointers to the view model and the log, which are declared earlier and
        // therefore destroyed after it.
        SettingsWindow settings(&viewModel, &log);
        QVERIFY(settings.open());
        QQuickWindow *window = settings.window();
        const Expected e = expected(m_language);
        QCOMPARE(window->title(), e.title);
        for (int tab = 0; tab < 4; ++tab) {
            window->setProperty("selectedTab", tab);
            // Each text is polled for, because a page may fill in only once the event loop has run
            // after the tab change. A failure lists the texts that were visible instead.
            for (const QString &text : e.tabs[tab])
                QTRY_VERIFY2(
                    textsOf(window).contains(text),
                    qPrintable(QStringLiteral("tab %1 shows no \"%2\": %3")
                                   .arg(tab)
                                   .arg(text, textsOf(window).join(QLatin1String(" | ")))));
        }
    }

    void panelAndWelcomeSpeakTheLanguage()
    {
        // Set before the windows are built: the default application name is that of the
        // executable, here the test's own.
        QCoreApplication::setApplicationName(QStringLiteral("Joltmate"));
        const Expected e = expected(m_language);
        AppViewModel viewModel;
        // The panel's expected texts include the panic notice, so panic mode has to be on before
        // the panel opens. It is switched off again once the panel is dismissed.
        viewModel.setIsPanicActive(true);
        // Owned here and lent to the panel as a raw pointer. Declared before the panel, it is
        // destroyed after it.
        const std::unique_ptr<Updater> updater =
            FeedUpdater::create(QString(), Platform::createFeedFetch());
        TrayPanel panel(&viewModel, updater.get());
        panel.open(QRect(1240, 0, 24, 24));
        QVERIFY(panel.view());
        for (const QString &text : e.panel)
            QTRY_VERIFY2(
                textsOf(panel.view()).contains(text),
                qPrintable(QStringLiteral("the panel shows no \"%1\": %2")
                               .arg(text, textsOf(panel.view()).join(QLatin1String(" | ")))));
        panel.dismiss();
        viewModel.setIsPanicActive(false);

        NoWindowControl permissions;
        WelcomeWindow welcome(&permissions, Platform::createAccessGrant());
        QVERIFY(welcome.show());
        // Read once without polling, so the texts have to be there as soon as show() returns. The
        // title is added to the list, and an expected text may match either it or an item.
        const QStringList texts = textsOf(welcome.view()) << welcome.view()->title();
        for (const QString &text : e.welcome)
            QVERIFY2(texts.contains(text),
                     qPrintable(QStringLiteral("the welcome window shows no \"%1\": %2")
                                    .arg(text, texts.join(QLatin1String(" | ")))));
        welcome.close();
    }
};

// Creates the GUI application before the slots run, which the windows need and which
// initTestCase() passes to install().
QTEST_MAIN(TranslationsTest)
#include "tst_Translations.moc"
