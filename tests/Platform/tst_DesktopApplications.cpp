// The installed applications over a fixture XDG tree modelled on Debian 12's own entries
// (gnome-text-editor, firefox-esr, evince, imagemagick-6.q16, vim, htop, a KDE 4 subfolder
// entry) and a Flatpak export as `flatpak build-export` writes it; entries for one desktop
// as Debian 12 ships them (gnome-control-center 43, systemsettings 5.27, xfce4-settings
// 4.18), each shown only where its OnlyShowIn/NotShowIn says.
#include "Platform/ApplicationInfo.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

using ApplicationInfo::InstalledApplication;

namespace {

const QString fixture = QStringLiteral(JOLTMATE_FIXTURE_DIR);

QStringList ids(const QList<InstalledApplication> &apps)
{
    QStringList ids;
    for (const auto &app : apps)
        ids << app.id;
    return ids;
}

QStringList fixtureDirs()
{
    return {fixture + QStringLiteral("/home"), fixture + QStringLiteral("/flatpak"),
            fixture + QStringLiteral("/usr")};
}

const InstalledApplication *find(const QList<InstalledApplication> &apps, const QString &id)
{
    for (const auto &app : apps) {
        if (app.id == id)
            return &app;
    }
    return nullptr;
}

} // namespace

class DesktopApplicationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // TryExec looks on PATH: a folder holding htop only.
        QVERIFY(m_bin.isValid());
        QFile htop(m_bin.filePath(QStringLiteral("htop")));
        QVERIFY(htop.open(QIODevice::WriteOnly));
        htop.write("#!/bin/sh\n");
        htop.close();
        htop.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_bin.path()));
        QIcon::setThemeSearchPaths({fixture + QStringLiteral("/flatpak/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }

    // Shadowing by id, the entries menus leave out, the subfolder id rule and the order.
    void listsWhatMenusShow()
    {
        const auto apps =
            ApplicationInfo::installedApplications(fixtureDirs(), QStringLiteral("C"), {});
        // By name: Firefox, Firefox ESR (private), Htop, Okular, Text Editor.
        QCOMPARE(ids(apps), (QStringList{"org.mozilla.firefox", "firefox-esr", "htop",
                                         "kde4-okular", "org.gnome.TextEditor"}));
        // The user's own copy stands for the system's.
        const auto *firefoxEsr = find(apps, QStringLiteral("firefox-esr"));
        QCOMPARE(firefoxEsr->name, QStringLiteral("Firefox ESR (private)"));
        QCOMPARE(firefoxEsr->path,
                 fixture + QStringLiteral("/home/applications/firefox-esr.desktop"));
        // Hidden=true in the user's folder removes the system's entry; NoDisplay, Type=Link
        // and a missing TryExec program (vim) are left out.
        for (const char *absent :
             {"display-im6.q16", "org.gnome.Evince-previewer", "debian-web", "vim"})
            QVERIFY2(!find(apps, QString::fromLatin1(absent)), absent);
        QCOMPARE(find(apps, QStringLiteral("kde4-okular"))->path,
                 fixture + QStringLiteral("/usr/applications/kde4/okular.desktop"));
        // The Flatpak export's icon comes from the theme.
        QVERIFY(!find(apps, QStringLiteral("org.mozilla.firefox"))->icon.isNull());
        QVERIFY(find(apps, QStringLiteral("kde4-okular"))->icon.isNull());
    }

    void localisedNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("C") << "C"
                           << "Text Editor";
        QTest::newRow("language of a country") << "de_DE.UTF-8"
                                               << "Texteditor";
        QTest::newRow("with modifier") << "fr_FR.UTF-8@euro"
                                       << "Éditeur de texte";
        QTest::newRow("country form") << "pt_BR.UTF-8"
                                      << "Editor de texto";
        QTest::newRow("other country, no plain language") << "pt_PT.UTF-8"
                                                          << "Text Editor";
        QTest::newRow("untranslated") << "ja_JP.UTF-8"
                                      << "Text Editor";
    }
    void localisedNames()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const auto apps = ApplicationInfo::installedApplications(fixtureDirs(), locale, {});
        QCOMPARE(find(apps, QStringLiteral("org.gnome.TextEditor"))->name, expected);
    }

    // XDG_CURRENT_DESKTOP as each session sets it: the first of its names that an entry's
    // OnlyShowIn or NotShowIn lists decides, case-sensitively; an entry with OnlyShowIn
    // that names none of them is left out. The sound panel is NoDisplay even on GNOME.
    void entriesForOneDesktop_data()
    {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QStringList>("expected");
        // By name: Settings, Settings Manager, System Settings (twice, then by id).
        const QStringList gnome{"org.gnome.Settings", "kdesystemsettings"};
        const QStringList elsewhere{"kdesystemsettings"};
        QTest::newRow("unset (a bare window manager)") << "" << elsewhere;
        QTest::newRow("Debian's GNOME") << "GNOME" << gnome;
        QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << gnome;
        QTest::newRow("GNOME Flashback") << "GNOME-Flashback:GNOME" << gnome;
        QTest::newRow("Unity") << "Unity" << gnome;
        QTest::newRow("Plasma") << "KDE" << QStringList{"systemsettings"};
        QTest::newRow("Xfce") << "XFCE"
                              << QStringList{"xfce4-settings-manager", "kdesystemsettings"};
        QTest::newRow("Cinnamon") << "X-Cinnamon" << elsewhere;
        QTest::newRow("sway") << "sway" << elsewhere;
        QTest::newRow("names are case-sensitive") << "gnome:kde" << elsewhere;
        QTest::newRow("empty parts") << ":GNOME:" << gnome;
    }
    void entriesForOneDesktop()
    {
        QFETCH(QString, currentDesktop);
        QFETCH(QStringList, expected);
        const auto apps = ApplicationInfo::installedApplications(
            {fixture + QStringLiteral("/desktops")}, QStringLiteral("C"),
            ApplicationInfo::desktopNames(currentDesktop));
        QCOMPARE(ids(apps), expected);
    }

    // The listing the Open App card asks for reads the session's XDG_CURRENT_DESKTOP.
    void theSessionsDesktopDecides()
    {
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(fixture + QStringLiteral("/desktops")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(fixture + QStringLiteral("/usr")));
        const QStringList desktops = ApplicationInfo::currentDesktops();
        const auto apps = ApplicationInfo::installedApplications();
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDirs);
        QCOMPARE(desktops, (QStringList{"ubuntu", "GNOME"}));
        QVERIFY(find(apps, QStringLiteral("org.gnome.Settings")));
        QVERIFY(find(apps, QStringLiteral("org.gnome.TextEditor")));
        QVERIFY(!find(apps, QStringLiteral("systemsettings")));
    }

    // An absolute Icon= is the file itself; a file that is gone is no icon.
    void absoluteIconPath()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("applications")));
        const QString icon =
            fixture + QStringLiteral("/flatpak/icons/hicolor/64x64/apps/org.mozilla.firefox.png");
        for (const auto &[id, path] :
             {std::pair{"present", icon}, {"gone", dir.filePath("x.png")}}) {
            QFile file(
                dir.filePath(QStringLiteral("applications/%1.desktop").arg(QLatin1String(id))));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=" + QByteArray(id) +
                       "\nExec=true\nIcon=" + path.toUtf8() + "\n");
        }
        const auto apps =
            ApplicationInfo::installedApplications({dir.path()}, QStringLiteral("C"), {});
        QCOMPARE(apps.size(), 2);
        QVERIFY(!find(apps, QStringLiteral("present"))->icon.isNull());
        QVERIFY(find(apps, QStringLiteral("gone"))->icon.isNull());
    }

    // The user's folder first, the Flatpak exports where the session left them out, then
    // the system's; relative entries are ignored.
    void dataDirsFollowTheEnvironment_data()
    {
        const QString userExports =
            QDir::homePath() + QStringLiteral("/.local/share/flatpak/exports/share");
        const QString systemExports = QStringLiteral("/var/lib/flatpak/exports/share");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("dataDirs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unset") << ""
                               << ""
                               << QStringList{QDir::homePath() + "/.local/share", userExports,
                                              systemExports, "/usr/local/share", "/usr/share"};
        QTest::newRow("set, relative dropped")
            << "/data/home"
            << "/opt/share:relative/share:/usr/share/"
            << QStringList{"/data/home", userExports, systemExports, "/opt/share", "/usr/share"};
        QTest::newRow("flatpak's profile script ran")
            << "/data/home" << userExports + ":" + systemExports + ":/usr/share"
            << QStringList{"/data/home", userExports, systemExports, "/usr/share"};
    }
    void dataDirsFollowTheEnvironment()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, dataDirs);
        QFETCH(QStringList, expected);
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        qputenv("XDG_DATA_DIRS", dataDirs.toUtf8());
        const QStringList dirs = ApplicationInfo::applicationDataDirs();
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDirs);
        QCOMPARE(dirs, expected);
    }

private:
    QTemporaryDir m_bin;
};

QTEST_MAIN(DesktopApplicationsTest)
#include "tst_DesktopApplications.moc"
