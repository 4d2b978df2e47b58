/*
 * Runs JavaScript, given as text or read from a file, and reports its result or error as a
 * ScriptOutcome. The engine object only builds JsScript instances. Each execute() copies the
 * source and name into a new worker thread, which evaluates them in a fresh QJSEngine while the
 * coroutine waits without blocking its own thread, so runs share no script globals.
 */
#include "Platform/Linux/JsScriptEngine.h"

#include "Platform/Platform.h"

#include <QCoroThread>
#include <QFile>
#include <QJSEngine>
#include <QThread>

namespace {

ScriptOutcome evaluate(const QString &source, const QString &fileName)
{
    QJSEngine engine;
    QStringList stack;
    const QJSValue result = engine.evaluate(source, fileName, 1, &stack);
    ScriptOutcome outcome;
    // A thrown value need not be an Error object: throw 42 leaves a plain number as the result,
    // and only the filled stack tells it from a script that evaluated to 42.
    if (result.isError() || !stack.isEmpty()) {
        outcome.failed = true;
        if (result.isError()) {
            // "SyntaxError: Expected token `;'", with the line when the engine knows it.
            QString message = result.toString();
            if (const QJSValue line = result.property(QStringLiteral("lineNumber"));
                line.isNumber())
                message += QStringLiteral(" (line %1)").arg(line.toInt());
            outcome.errorMessage = message;
        } else if (result.isString()) {
            outcome.errorMessage = result.toString(); // throw "text"
        }
        return outcome;
    }
    // A script ending in 1 + 2 gives "3"; undefined, null, objects and arrays leave the text
    // unset.
    if (result.isString() || result.isNumber() || result.isBool())
        outcome.text = result.toString();
    return outcome;
}

class JsScript : public Script {
public:
    JsScript(QString source, QString fileName)
        : m_source(std::move(source)), m_fileName(std::move(fileName))
    {}

    QCoro::Task<ScriptOutcome> execute() override
    {
        // Shared with the worker, which writes it before finishing; it is read here only after the
        // wait.
        auto outcome = std::make_shared<ScriptOutcome>();
        // The engine is made, used and destroyed on the worker thread it belongs to.
        std::unique_ptr<QThread> worker(
            QThread::create([source = m_source, fileName = m_fileName, outcome] {
                *outcome = evaluate(source, fileName);
            }));
        worker->start();
        co_await qCoro(worker.get()).waitForFinished();
        co_return *outcome;
    }

private:
    QString m_source;
    QString m_fileName;
};

} // namespace

std::unique_ptr<Script> JsScriptEngine::fromSource(const QString &source)
{
    return std::make_unique<JsScript>(source, QString());
}

std::unique_ptr<Script> JsScriptEngine::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return nullptr; // a folder opens but cannot be read
    return std::make_unique<JsScript>(QString::fromUtf8(bytes), path);
}

std::shared_ptr<ScriptEngine> Platform::createScriptEngine()
{
    return std::make_shared<JsScriptEngine>();
}
