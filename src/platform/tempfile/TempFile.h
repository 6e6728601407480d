#pragma once
// The temporary clip file's home. The old player wrote its one clip file,
// always under the same name, loose in the shared temporary directory, where
// another local user could plant a link of that name and have the player
// overwrite a file of the victim's. Here the file lives in a directory only
// this process can enter, is created exclusively without following links,
// and the directory goes away when the process ends.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace sld {

// Raised when a file cannot be created; the message names the file and
// carries the system's reason: Cannot create file "<path>". <reason>
class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when writing to (or closing) a file fails, for example on a full
// disk; the message carries the system's reason: Stream write error. <reason>
class EWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// This process's private temporary directory, with a trailing '/' as the old
// temporary-path call gave it, so a file name can be appended directly.
// Made on the first call (mkdtemp under the system temporary directory,
// mode 0700) and the same on every later call. Removed with its contents
// when the process ends normally, through std::exit, or on SIGTERM, SIGINT
// or SIGHUP (where those still have their default action).
// The directory is held locked while it exists; on the first call, such
// directories of ours that no process holds and that have not changed for a
// minute (left by a player that was killed) are removed first.
// Returns "" when it cannot be made (later calls try again).
std::string PrivateTempDir();

// Removes the private directory and its contents now, if it was made. The
// process does this itself at exit; a later PrivateTempDir() makes a new one.
void RemovePrivateTempDir();

// Creates `path` for writing, mode 0600, exclusively and without following
// a link in its last component; returns the open descriptor (close-on-exec),
// which the caller owns. When the name is taken inside our private directory
// (a previous clip: all clips share one name) the old entry is unlinked and
// the file is created exclusively again; anywhere else a taken name fails.
// Throws EFCreateError on failure.
int CreateFileExclusive(const std::string& path);

// Writes all `size` bytes to `fd`, retrying short writes and interruptions.
// Throws EWriteError (for example ENOSPC on a full disk).
void WriteAll(int fd, const void* data, std::size_t size);

// A file created by CreateFileExclusive, closed when the object goes.
// Close() reports a failing close (delayed write errors); the destructor
// closes silently.
class TExclusiveFile {
public:
    explicit TExclusiveFile(const std::string& path); // throws EFCreateError
    ~TExclusiveFile();
    TExclusiveFile(const TExclusiveFile&) = delete;
    TExclusiveFile& operator=(const TExclusiveFile&) = delete;

    void Write(const void* data, std::size_t size); // throws EWriteError
    void Close();                                   // throws EWriteError
    int Handle() const { return m_fd; }

private:
    int m_fd = -1;
};

// Deletes a file; a failure is ignored, as with the old platform call, and
// only reported through the result. Never follows a link: a link is removed
// itself.
bool DeleteFileA(const std::string& path);

} // namespace sld
