/*
 * Reads acceleration from a text attribute in sysfs, for the drivers listed in the class. find()
 * picks the driver and fixes the path, open() proves that one reading works, and read() then
 * polls, scaling raw counts to g. No descriptor is kept between readings: each one opens, reads
 * and closes the file.
 */
#include "Platform/Linux/Accelerometer/PositionAccelerometer.h"

#include "Platform/Linux/Accelerometer/DeviceWait.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One read into the stack, so polling allocates nothing.
bool readPosition(const QByteArray &path, double values[3])
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[64];
    ssize_t n;
    do {
        n = ::read(fd, text, sizeof text);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    int axes = 0;
    return n > 0 && PositionAccelerometer::parsePosition(text, std::size_t(n), values, &axes);
}

} // namespace

bool PositionAccelerometer::parsePosition(const char *text, std::size_t length, double values[3],
                                          int *axes)
{
    const char *p = text;
    const char *end = text + length;
    while (end > p && (end[-1] == '\n' || end[-1] == ' '))
        --end;
    // An empty text is rejected before end[-1] is looked at. A lone "(" fails the last test, so
    // the two steps inward below cannot cross.
    if (p == end || *p != '(' || end[-1] != ')')
        return false;
    ++p;
    --end;
    int n = 0;
    values[2] = 0;
    while (n < 3) {
        int value = 0;
        // from_chars skips no white space, so "(12, -3)" is refused. For "(12,-3)" the loop ends
        // with n = 2 and the third value stays 0.
        const auto [stop, error] = std::from_chars(p, end, value);
        if (error != std::errc())
            return false;
        values[n++] = value;
        p = stop;
        if (p == end)
            break;
        if (*p != ',')
            return false;
        ++p;
    }
    // "(5)" fails on the count, and "(1,2,3,4)" because text is left after the third number.
    if (p != end || n < 2)
        return false;
    *axes = n;
    return true;
}

std::unique_ptr<PositionAccelerometer> PositionAccelerometer::find()
{
    for (const Driver &driver : drivers) {
        const QByteArray path = QByteArray(driver.sysPath) + "/position";
        // Tests existence, not permission: an unreadable attribute is still found, and open() then
        // reports why it failed.
        if (::access(path.constData(), F_OK) != 0)
            continue;
        auto backend = std::unique_ptr<PositionAccelerometer>(new PositionAccelerometer);
        backend->m_driver = driver;
        backend->m_path = path;
        return backend;
    }
    return nullptr;
}

std::vector<QString> PositionAccelerometer::nodes() const
{
    return {QString::fromLocal8Bit(m_path)};
}

std::vector<QByteArray> PositionAccelerometer::accessPaths() const
{
    return {m_path};
}

long PositionAccelerometer::open(Failure *failure)
{
    double values[3];
    // Cleared so that a zero afterwards means the file was read but its text did not parse, which
    // is reported as EINVAL with a reason.
    errno = 0;
    if (readPosition(m_path, values))
        return 1;
    failure->node = QString::fromLocal8Bit(m_path);
    failure->error = errno ? errno : EINVAL;
    if (!errno)
        failure->reason = QStringLiteral("its position does not read as (x,y) or (x,y,z)");
    return 0;
}

QString PositionAccelerometer::description() const
{
    return QStringLiteral("position (%1, %2, polling at 100 Hz)")
        .arg(QString::fromLocal8Bit(m_path), QString::fromLatin1(m_driver.name));
}

void PositionAccelerometer::read(int wakeFd, AccelerometerSink &sink)
{
    const double gPerUnit = 1.0 / m_driver.unitsPerG;
    DeviceWait::everyInterval(wakeFd, pollIntervalMs, [&] {
        double values[3];
        // A failed reading gives no sample for that tick. With applesmc, a raw 256 becomes 1 g.
        if (readPosition(m_path, values))
            sink.sample(values[0] * gPerUnit, values[1] * gPerUnit, values[2] * gPerUnit);
    });
}
