// Loaded into the started program by tst_startup (LD_PRELOAD) in place of a
// file system that takes no locks: flock() on a file under the folder named
// by VELTRO_NO_LOCKS_UNDER fails with ENOLCK, as such a file system answers;
// every other flock() is the C library's.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static const Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    if (const char *folder = std::getenv("VELTRO_NO_LOCKS_UNDER")) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[4096];
        const ssize_t length = readlink(link, target, sizeof target - 1);
        const size_t prefix = std::strlen(folder);
        if (length > 0 && static_cast<size_t>(length) >= prefix && std::strncmp(target, folder, prefix) == 0) {
            errno = ENOLCK;
            return -1;
        }
    }
    return real(fd, operation);
}
