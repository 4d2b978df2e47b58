/*
 * Gives scripts their host functions: printing, running programs, reading and writing files, and
 * calling D-Bus methods. install() evaluates a small JavaScript wrapper that puts the functions on
 * the global object; they tidy their arguments and pass them to the methods here, which report
 * failure by throwing a JavaScript error. run() and call() take their waiting times from one
 * shared deadline, so successive calls use up the same allowance. Printed text gathers in the host
 * up to a byte limit, beyond which only the number of bytes is kept. adoptOrphans() has to be in
 * effect before programs are started if endDescendants() is to reach those whose parent has gone.
 */
#include "Platform/Linux/Processes/ScriptHost.h"

#include "Core/TruncatedText.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QMetaMethod>
#include <QProcess>
#include <QSaveFile>

#include <QDir>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Formats every argument as console.log does and hands the line to the host.
const char *const globals = R"JS(
(function (host, global) {
    const text = v => {
        if (typeof v === 'string')
            return v;
        if (typeof v === 'object' && v !== null) {
            try {
                return JSON.stringify(v);
            } catch (e) {
                return String(v);
            }
        }
        return String(v);
    };
    const print = (...values) => host.print(values.map(text).join(' '));
    global.print = print;
    global.console = {log: print, info: print, warn: print, error: print, debug: print};
    global.run = (program, args) => host.run(program, args === undefined ? [] : args);
    global.readFile = path => host.readFile(path);
    global.writeFile = (path, text) => host.writeFile(path, String(text));
    const bus = name => ({
        call: (service, path, iface, method, ...args) =>
            host.call(name, service, path, iface, method, args)
    });
    global.dbus = {session: bus('session'), system: bus('system')};
})
)JS";

// The one place that opens the buses. The runner is a process of its own, so a bus that
// never answers holds up only this script, until its timeout.
QDBusConnection busNamed(const QString &name)
{
    // Any name but "system" means the session bus; the wrapper passes only these two.
    return name == QLatin1String("system") ? QDBusConnection::systemBus()
                                           : QDBusConnection::sessionBus();
}

// Declared ahead because the two functions call each other: a variant may hold a container, whose
// elements may be variants again.
QVariant plain(const QVariant &value);

// A reply's container types, taken apart into lists and maps a script can read.
QVariant demarshal(const QDBusArgument &argument)
{
    // Reading moves the argument's position forward, so each element can be read once, in order,
    // and every begin call needs its matching end call.
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return plain(argument.asVariant());
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd())
            list.append(demarshal(argument));
        argument.endArray();
        return list;
    }
    // Field names do not travel over D-Bus, so a structure becomes a list by position: (5, "a")
    // reaches the script as [5, "a"].
    case QDBusArgument::StructureType: {
        QVariantList fields;
        argument.beginStructure();
        while (!argument.atEnd())
            fields.append(demarshal(argument));
        argument.endStructure();
        return fields;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // The key is read in a statement of its own: as an argument of insert() beside the
            // value, the two reads could happen in either order.
            const QVariant key = demarshal(argument);
            // A script's object has only text keys, so a numeric key 7 becomes "7".
            map.insert(key.toString(), demarshal(argument));
            argument.endMapEntry();
        }
        argument.endMap();
        return map;
    }
    default:
        return {};
    }
}

// Unwraps until only values the script engine can convert remain: variants are opened, object
// paths and signatures become strings, and lists and maps are treated element by element. Other
// values pass through unchanged.
QVariant plain(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == qMetaTypeId<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (type == qMetaTypeId<QDBusArgument>())
        return demarshal(value.value<QDBusArgument>());
    if (type == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (type == qMetaTypeId<QDBusSignature>())
        return value.value<QDBusSignature>().signature();
    if (type == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant &item : value.toList())
            list.append(plain(item));
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    return value;
}

// A script's number is a double; without a signature to follow, whole numbers go as int.
QVariant natural(const QJSValue &value)
{
    QVariant variant = value.toVariant();
    if (variant.metaType().id() == QMetaType::Double) {
        const double number = variant.toDouble();
        // 3.0 survives the round trip through int and goes as 3; 2.5 would come back as 2 and
        // stays a double.
        if (number == double(int(number)))
            return int(number);
    }
    return variant;
}

// Each argument converted to the type the method's introspected signature asks for.
QVariantList convertArguments(const QDBusInterface &target, const QString &method,
                              const QJSValue &arguments)
{
    // A value without a length gives undefined, which counts as 0: no arguments.
    const int count = arguments.property(QStringLiteral("length")).toInt();
    QVariantList values;
    for (int i = 0; i < count; ++i)
        values.append(natural(arguments.property(quint32(i))));
    const QMetaObject *meta = target.metaObject();
    // Starts past the inherited methods, so a D-Bus method that shares a name with one of
    // QObject's is not matched against it.
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        const QMetaMethod candidate = meta->method(m);
        // The first method with the name and at least this many parameters decides. If none fits,
        // for instance because introspection failed, the arguments go out in their natural types.
        if (candidate.name() != method.toLatin1() || candidate.parameterCount() < count)
            continue;
        for (int i = 0; i < count; ++i) {
            const QMetaType wanted = candidate.parameterMetaType(i);
            if (wanted.id() == qMetaTypeId<QDBusVariant>()) {
                values[i] = QVariant::fromValue(QDBusVariant(values[i]));
            } else if (wanted.id() == qMetaTypeId<QDBusObjectPath>()) {
                values[i] = QVariant::fromValue(QDBusObjectPath(values[i].toString()));
            } else if (wanted.isValid() && values[i].metaType() != wanted) {
                // Converted on a copy, since a failed convert() clears the variant: an int 3
                // becomes a uint 3 where that is wanted, while text that is no number is sent as
                // text and the service can answer with an error.
                QVariant converted = values[i];
                if (converted.convert(wanted))
                    values[i] = converted;
            }
        }
        break;
    }
    return values;
}

// The live children of this process, from /proc: each process's parent is the fourth field
// of its stat line, after the command name in parentheses (which may hold anything).
QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &name : names) {
        bool isNumber = false;
        const pid_t pid = pid_t(name.toInt(&isNumber));
        if (!isNumber)
            continue;
        // A process may end between the listing and this open; it is then simply left out.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.read(4096);
        // The last parenthesis, because the command name may contain some itself.
        const qsizetype end = line.lastIndexOf(')');
        if (end < 0)
            continue;
        // Skips the parenthesis and the space after it, so field 0 is the state and field 1 the
        // parent: "12 (a b) S 7 12" gives "S" and "7".
        const QList<QByteArray> fields = line.mid(end + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.append(pid);
    }
    return children;
}

} // namespace

// Makes this process the one that inherits descendants whose parent has died. Otherwise they would
// go to init or another reaper, and endDescendants(), which looks only at direct children, would
// not find them.
void ScriptHost::adoptOrphans()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void ScriptHost::endDescendants()
{
    // Top down: a killed parent's children become ours (adoptOrphans) and go next round.
    // Bounded, for a tree that forks as fast as it is killed.
    for (int round = 0; round < 100; ++round) {
        // Listed afresh each round. For a shell with a sleep in the background, round one kills
        // the shell, round two the sleep that has now become our child, and round three finds
        // nothing and returns.
        const QList<pid_t> children = childrenOf(::getpid());
        if (children.isEmpty())
            return;
        for (const pid_t child : children)
            ::kill(child, SIGKILL);
        // Reaping is part of the loop's logic: a killed child that nobody waited for stays in
        // /proc as a zombie with us as parent, and the list would never become empty. An
        // interrupted wait is repeated; any other error moves on to the next child.
        for (const pid_t child : children) {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

ScriptHost::ScriptHost(QJSEngine *engine, QDeadlineTimer deadline, qsizetype printLimit)
    : m_engine(engine), m_deadline(deadline), m_printLimit(printLimit)
{}

void ScriptHost::install()
{
    // The wrapper evaluates to a function, called at once with the host and the global object. The
    // host itself stays inside that function's closures and does not become a global.
    m_engine->evaluate(QString::fromLatin1(globals), QLatin1String(hostFileName))
        .call(QJSValueList{m_engine->newQObject(this), m_engine->globalObject()});
}

int ScriptHost::remainingMs() const
{
    // At least 1: an expired deadline gives 0, and one that never expires gives -1, which QProcess
    // would take as waiting without limit.
    return int(std::max<qint64>(1, m_deadline.remainingTime()));
}

// Only marks the error in the engine; the C++ code carries on. Callers must return right after it,
// and the script sees the exception once they have.
void ScriptHost::throwError(const QString &message)
{
    m_engine->throwError(message);
}

void ScriptHost::print(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    // The newline separates lines, so it goes in front of a line once there is earlier text, and
    // it counts towards the limit.
    if (!m_printed.isEmpty() || m_droppedBytes > 0)
        bytes.prepend('\n');
    const qsizetype room = m_printLimit - m_printedBytes;
    if (bytes.size() > room) {
        // Only the count of the rest: a loop of prints must not grow the heap.
        QByteArray head = bytes.left(room);
        // The cut may fall inside a multi-byte character; its partial bytes are taken off and
        // counted as dropped.
        head.truncate(TruncatedText::completeCharacters(head));
        m_droppedBytes += bytes.size() - head.size();
        m_printed += QString::fromUtf8(head);
        // With a limit of 10, "hello" takes 5 bytes. "worldly" then needs 8 with its newline:
        // "\nworl" is kept, 3 bytes are dropped, and the count jumps to 10. Later lines find no
        // room and are only counted, even if a short one would have fitted into bytes freed by a
        // cut character.
        m_printedBytes = m_printLimit; // nothing after a gap
        return;
    }
    m_printed += QString::fromUtf8(bytes);
    m_printedBytes += bytes.size();
}

// Blocks until the program ends. A non-zero exit or a crash is a normal result for the script to
// inspect; failing to start or running into the deadline throws. No shell is involved, so each
// array element arrives as one argument, spaces included.
QJSValue ScriptHost::run(const QString &program, const QJSValue &arguments)
{
    QStringList list;
    const int count = arguments.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i)
        list.append(arguments.property(quint32(i)).toString());
    QProcess process;
    process.setProgram(program);
    process.setArguments(list);
    // The runner's own input is the script's source: not for the program.
    process.setStandardInputFile(QProcess::nullDevice());
    // The runner's own memory cap is no business of the programs it starts.
    process.setChildProcessModifier([] {
        // Runs in the child between fork and exec, where only bare system calls belong: no
        // allocation and no Qt. Raising the soft limit as far as the hard one needs no privilege.
        rlimit limit{};
        if (::getrlimit(RLIMIT_DATA, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_DATA, &limit);
        }
    });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(remainingMs())) {
        throwError(QStringLiteral("run: cannot start %1: %2").arg(program, process.errorString()));
        return {};
    }
    // The remaining time is asked for again, so what starting the program took is already
    // deducted.
    if (!process.waitForFinished(remainingMs())) {
        process.kill();
        // QProcess collects its own child first. endDescendants() waits for every child it finds
        // and would otherwise take the exit status from under it.
        process.waitForFinished(1000);
        // With whatever it started in the background: nothing outlives the timeout.
        endDescendants();
        throwError(
            QStringLiteral("run: %1 was still running at the script's timeout").arg(program));
        return {};
    }
    QJSValue result = m_engine->newObject();
    // The exit code means something only after a normal exit, so scripts get this flag beside it.
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    result.setProperty(QStringLiteral("code"), process.exitCode());
    result.setProperty(QStringLiteral("crashed"), crashed);
    result.setProperty(QStringLiteral("output"),
                       QString::fromUtf8(process.readAllStandardOutput()));
    result.setProperty(QStringLiteral("error"), QString::fromUtf8(process.readAllStandardError()));
    return result;
}

QJSValue ScriptHost::call(const QString &bus, const QString &service, const QString &path,
                          const QString &interface, const QString &method,
                          const QJSValue &arguments)
{
    QDBusConnection connection = busNamed(bus);
    if (!connection.isConnected()) {
        throwError(QStringLiteral("dbus.%1: not connected: %2")
                       .arg(bus, connection.lastError().message()));
        return {};
    }
    // Serves for its introspected method signatures, which convertArguments() reads. The call
    // itself is sent as a separate message on the connection.
    QDBusInterface target(service, path, interface, connection);
    target.setTimeout(remainingMs());
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(convertArguments(target, method, arguments));
    // Blocks without running an event loop. The time left is computed anew, because introspection
    // may have used some of it.
    const QDBusMessage reply = connection.call(call, QDBus::Block, remainingMs());
    if (reply.type() == QDBusMessage::ErrorMessage) {
        throwError(QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
        return {};
    }
    const QVariantList values = reply.arguments();
    // No value becomes undefined, a single one is returned bare, and several become an array: a
    // reply of 3 and "a" gives [3, "a"].
    if (values.isEmpty())
        return QJSValue(QJSValue::UndefinedValue);
    if (values.size() == 1)
        return m_engine->toScriptValue(plain(values.front()));
    return m_engine->toScriptValue(plain(values));
}

// The content is decoded as UTF-8, with invalid bytes replaced, so binary data does not come
// through unchanged.
QJSValue ScriptHost::readFile(const QString &path)
{
    // Only regular files: a FIFO would block the script, a device would never end.
    if (!QFileInfo(path).isFile()) {
        throwError(QStringLiteral("readFile: %1 is not a readable file").arg(path));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throwError(QStringLiteral("readFile: %1: %2").arg(path, file.errorString()));
        return {};
    }
    const QByteArray bytes = file.readAll();
    // A read that fails midway still returns the bytes it got; checking the error keeps a script
    // from taking them for the whole file.
    if (file.error() != QFileDevice::NoError) {
        throwError(QStringLiteral("readFile: %1: %2").arg(path, file.errorString()));
        return {};
    }
    return QString::fromUtf8(bytes);
}

void ScriptHost::writeFile(const QString &path, const QString &text)
{
    // Whole or not at all: a full disk keeps the old file.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that takes the target's name only at commit(), so the
    // old content stays in place until then.
    if (!file.open(QIODevice::WriteOnly)) {
        throwError(QStringLiteral("writeFile: %1: %2").arg(path, file.errorString()));
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // The order matters: each step runs only if the one before succeeded, so commit() never
    // replaces the target after a short write or a failed flush. Without a commit, the temporary
    // file is discarded when file goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throwError(QStringLiteral("writeFile: %1: %2").arg(path, file.errorString()));
}
