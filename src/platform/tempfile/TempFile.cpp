// Files by path: created exclusively, written whole, deleted. The private
// directory's own files are in PrivateDir.cpp.
#include "platform/tempfile/TempFile.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sld {
namespace {

std::string SystemMessage(int err)
{
    return std::error_code(err, std::generic_category()).message();
}

} // namespace

int CreateFileExclusive(const std::string& path)
{
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (;;) {
        const int fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
        if (fd >= 0)
            return fd;
        if (errno != EINTR)
            throw EFCreateError("Cannot create file \"" + path + "\". " + SystemMessage(errno));
    }
}

void WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError("Stream write error. " + SystemMessage(errno));
        }
        if (n == 0)
            throw EWriteError("Stream write error. " + SystemMessage(ENOSPC));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

TExclusiveFile::TExclusiveFile(const std::string& path)
    : m_fd(CreateFileExclusive(path))
{
}

TExclusiveFile::~TExclusiveFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TExclusiveFile::Write(const void* data, std::size_t size)
{
    if (m_fd < 0)
        throw EWriteError("Stream write error. " + SystemMessage(EBADF));
    WriteAll(m_fd, data, size);
}

void TExclusiveFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried; the error itself may be a delayed write failure.
    if (::close(fd) != 0 && errno != EINTR)
        throw EWriteError("Stream write error. " + SystemMessage(errno));
}

bool DeleteFileA(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

} // namespace sld
