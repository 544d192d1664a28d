// Opening input files: every image reader (libtiff and giflib included) and
// every configuration script gets its file from here, so a FIFO, a device or
// a folder never reaches a read.
#include "platform/regular_file.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_NONBLOCK so that opening a FIFO returns at once instead of waiting for a
// writer; what was opened is then checked before anything is read from it,
// and a regular file gets its ordinary blocking reads back.
int open_regular_fd(const char *path)
{
    if (!path)
        return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

FILE *open_regular_file(const char *path)
{
    int fd = open_regular_fd(path);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

long opened_file_size(FILE *file)
{
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0 || st.st_size < 0)
        return -1;
    return long(st.st_size);
}
