// Appends CLOCK_MONOTONIC in nanoseconds to the file named by its argument: a user script
// calls it first thing, so the script's own start is stamped on the same clock as the
// uevent's send. Plain libc, so its own start-up adds as little as possible.
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (argc < 2)
        return 2;
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    const int fd = ::open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    // O_APPEND makes each short line one atomic write.
    const bool ok = ::write(fd, line, size_t(length)) == length;
    ::close(fd);
    return ok ? 0 : 1;
}
