// The umockdev testbed, made before anything adds to the environment.
#pragma once

#include <umockdev.h>

#include <QByteArray>
#include <QtGlobal>

// The testbed's worker thread reads the environment while it runs, and glibc's setenv moves
// the variable array when it adds a name, so a name added later can crash that thread. Qt
// Test adds QT_QTESTLIB_RUNNING in qExec: it is added here, before the thread starts, and the
// later setenv only replaces a value, which leaves the array in place.
inline UMockdevTestbed *newTestbed()
{
    if (!qEnvironmentVariableIsSet("QT_QTESTLIB_RUNNING"))
        qputenv("QT_QTESTLIB_RUNNING", "1");
    return umockdev_testbed_new();
}
