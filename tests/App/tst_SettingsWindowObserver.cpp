// The return to tray-only presence after the settings window closes, over a scripted list
// of windows.
#include "App/SettingsWindowObserver.h"
#include "Platform/ApplicationPresence.h"
#include "Platform/WindowList.h"

#include <QSignalSpy>
#include <QTest>

using Window = WindowList::Window;

// Lets a list of windows be a column of a test table. The macro has to stand at global scope,
// ahead of the first addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(QList<WindowList::Window>)

namespace {

// The list and the close signal are driven separately, so a test can announce a close while the
// window is still listed and change the list afterwards.
class FakeWindowList : public WindowList {
    Q_OBJECT

public:
    QList<Window> shown;
    // Mutable because windows() is const.
    mutable int looks = 0; // how often the list was read
    QList<Window> windows() const override
    {
        ++looks;
        return shown;
    }
    void close() { Q_EMIT windowWillClose(); }
    // receivers() is protected in QObject, so the count has to be taken inside the class. A slot
    // connected twice counts as two.
    int subscriptions() const { return receivers(SIGNAL(windowWillClose())); }
};

const Window settings{true, QStringLiteral("Joltmate Settings"), WindowList::normalLevel};

} // namespace

class SettingsWindowObserverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A second begin must not connect again, and one end must undo both.
    void beginningTwiceLeavesOneSubscription()
    {
        FakeWindowList windows;
        ApplicationPresence presence;
        SettingsWindowObserver observer(&windows, &presence);
        observer.beginObserving();
        observer.beginObserving();
        QCOMPARE(windows.subscriptions(), 1);
        observer.endObserving();
        QCOMPARE(windows.subscriptions(), 0);
        QVERIFY(!observer.isObserving());
    }

    // Rows differ in visibility, title and level. Only a visible, titled window at the normal
    // level keeps the program regular; the floating, untitled, hidden and popup rows each miss one
    // of these.
    void closeChecksTheWindowsLater_data()
    {
        QTest::addColumn<QList<Window>>("left");
        QTest::addColumn<bool>("staysRegular");
        QTest::newRow("none") << QList<Window>{} << false;
        QTest::newRow("an ordinary titled window") << QList<Window>{settings} << true;
        QTest::newRow("only the floating welcome window")
            << QList<Window>{{true, QStringLiteral("Welcome to Joltmate"),
                              WindowList::floatingLevel}}
            << false;
        QTest::newRow("an untitled window")
            << QList<Window>{{true, QString(), WindowList::normalLevel}} << false;
        QTest::newRow("a hidden titled window")
            << QList<Window>{{false, settings.title, WindowList::normalLevel}} << false;
        QTest::newRow("the panel")
            << QList<Window>{{true, "Joltmate", WindowList::popupLevel}} << false;
        // The window that counts comes second, so a check of the first entry alone would fail
        // here.
        QTest::newRow("welcome, then an ordinary one")
            << QList<Window>{{true, QStringLiteral("Welcome"), WindowList::floatingLevel}, settings}
            << true;
    }

    void closeChecksTheWindowsLater()
    {
        QFETCH(QList<Window>, left);
        QFETCH(bool, staysRegular);
        FakeWindowList windows;
        ApplicationPresence presence;
        presence.setActivationPolicy(ActivationPolicy::regular);
        SettingsWindowObserver observer(&windows, &presence);
        observer.beginObserving();
        // The closing window is still listed when the signal goes out. A look taken at once would
        // find it and stay regular even in the row that leaves none.
        windows.shown = {settings};
        windows.close();
        // The closing window has not gone yet: the look comes 0.2 s later.
        windows.shown = left;
        QCOMPARE(presence.activationPolicy(), ActivationPolicy::regular);
        QCOMPARE(windows.looks, 0);
        // However late a loaded machine runs the check, the state is read after it.
        QTRY_VERIFY(windows.looks > 0);
        // One close leads to one reading of the list.
        QCOMPARE(windows.looks, 1);
        QCOMPARE(presence.activationPolicy(),
                 staysRegular ? ActivationPolicy::regular : ActivationPolicy::accessory);
        // Once no ordinary window is left, the observer drops its own subscription; otherwise it
        // stays subscribed for the next close.
        QCOMPARE(observer.isObserving(), staysRegular);
        QCOMPARE(windows.subscriptions(), staysRegular ? 1 : 0);
    }

    void closesWhileIdleChangeNothing()
    {
        FakeWindowList windows;
        ApplicationPresence presence;
        // Starting from regular makes a wrong change visible, since a check of the empty list
        // would switch to accessory.
        presence.setActivationPolicy(ActivationPolicy::regular);
        SettingsWindowObserver observer(&windows, &presence);
        windows.close();
        // Nothing to await: no check is even due, so waiting past its delay can only show
        // a change that should not happen.
        QTest::qWait(int(SettingsWindowObserver::checkDelay.count()) + 100);
        QCOMPARE(windows.looks, 0);
        QCOMPARE(presence.activationPolicy(), ActivationPolicy::regular);
    }
};

QTEST_GUILESS_MAIN(SettingsWindowObserverTest)
#include "tst_SettingsWindowObserver.moc"
