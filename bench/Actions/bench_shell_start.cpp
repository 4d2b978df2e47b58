// Time from ShellScriptAction::execute() to the script's first instruction (the script
// stamps the wall clock first thing), and to the end of the run for a script that only
// exits.
#include "Actions/ShellScriptAction.h"
#include "Percentiles.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int runs = 20;
    QTemporaryDir dir;
    const QString stamp = dir.filePath(QStringLiteral("started"));
    const QString script = dir.filePath(QStringLiteral("stamp.sh"));
    write(script, "zmodload zsh/datetime\nprint -r -- $EPOCHREALTIME > started\n");

    ShellScriptAction action;
    action.setScriptPath(script);
    std::vector<double> toFirst;
    std::vector<double> toDone;
    for (int i = 0; i < runs + 1; ++i) {
        QFile::remove(stamp);
        const double start = nowSeconds();
        const ActionResult result = QCoro::waitFor(action.execute({}));
        const double done = nowSeconds();
        QFile file(stamp);
        if (!result.succeeded() || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "run %d: the script did not run\n", i);
            return 1;
        }
        const double first = file.readAll().trimmed().toDouble();
        if (i == 0)
            continue; // warms the page cache for zsh
        toFirst.push_back((first - start) * 1000.0);
        toDone.push_back((done - start) * 1000.0);
    }
    printPercentiles("shell execute -> first instruction", toFirst);
    printPercentiles("shell execute -> run completed", toDone);
    return 0;
}
