#pragma once
// The temporary clip file's home. The old player wrote its one clip file,
// always under the same name, loose in the shared temporary directory, where
// another local user could plant a link of that name and have the player
// overwrite a file of the victim's. Here the file lives in a directory only
// this process can enter, is created exclusively without following links,
// and the directory goes away when the process ends.
//
// The directory is used through its open handle from the moment it is made
// to its removal: files are created, removed and listed relative to it, and
// whoever must open a clip by path (the media decoder) is given a path
// through the handle (/proc/self/fd/N/name). Renaming the directory, or
// putting something else under its name, changes nothing for this process.

#include <cstddef>
#include <cstdint>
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

// Where this process's private temporary directory was made, with a
// trailing '/' as the old temporary-path call gave it: for messages and for
// other processes (a test looking in). This process itself reaches the
// directory through PrivateTempDirHandlePath().
// Made on the first call, mode 0700, under the system temporary directory,
// or, when that is writable by everyone without the sticky bit (another
// user could rename or replace what we make there), under the per-user
// runtime directory ($XDG_RUNTIME_DIR, else a 0700 directory of our own in
// the user's cache directory), with a warning in the "sldplay" category.
// The same on every later call. Removed with its contents when the process
// ends normally, through std::exit, or on SIGTERM, SIGINT or SIGHUP (where
// those still have their default action).
// The directory is held locked while it exists; on the first call, such
// directories of ours that no process holds and that have not changed for a
// minute (left by a player that was killed) are removed first.
// Returns "" when it cannot be made (later calls try again).
std::string PrivateTempDir();

// The private directory through its open handle, "/proc/self/fd/N/" (made
// first if need be); "" when it cannot be made. Where /proc is missing it
// is the directory's path, and a warning says so.
std::string PrivateTempDirHandlePath();

// Sets up now, before the directory is made, what removes it at exit and on
// SIGTERM, SIGINT and SIGHUP, so that a program hooking those signals for
// files of its own afterwards can pass them on to it (sldtool's outputs).
void HookPrivateTempDirCleanup();

// Removes the private directory and its contents now, if it was made. The
// process does this itself at exit; a later PrivateTempDir() makes a new one.
void RemovePrivateTempDir();

// A file this process made in its private directory.
struct TPrivateFileName {
    std::string name;       // its name in the directory
    std::string path;       // the path to open it by: through the directory's handle
    std::string location;   // where it is by name, for messages
    std::uint64_t dir = 0;  // which private directory of this process holds it; 0: none
};

// Creates a file in the private directory (made first if need be), mode
// 0600, relative to the directory's handle and without following a link.
// It gets `name`, or while another file made here still holds that name,
// the first free of "<stem>_2<ext>", "<stem>_3<ext>", ... (two clips of one
// slide each keep their own file). An entry under the chosen name that no
// live file of ours holds (one left over, or a link planted) is removed
// first. Fills `made` and returns the open descriptor (close-on-exec), which
// the caller owns. Throws EFCreateError naming the file and the reason.
int CreatePrivateFile(const std::string& name, TPrivateFileName& made);

// Removes a file made by CreatePrivateFile, relative to the directory's
// handle, and frees its name. False, and nothing touched, when it is gone or
// the directory that held it has been removed since (a later directory may
// hold a file of the same name).
bool DeletePrivateFile(TPrivateFileName& file);

// Creates `path` for writing, mode 0600, exclusively and without following
// a link in its last component; returns the open descriptor (close-on-exec),
// which the caller owns. A taken name fails: it is somebody else's file.
// Throws EFCreateError on failure.
int CreateFileExclusive(const std::string& path);

// Writes all `size` bytes to `fd`, retrying short writes and interruptions.
// Throws EWriteError (for example ENOSPC on a full disk).
void WriteAll(int fd, const void* data, std::size_t size);

// A file created by CreateFileExclusive or CreatePrivateFile, closed when
// the object goes. Close() reports a failing close (delayed write errors);
// the destructor closes silently.
class TExclusiveFile {
public:
    explicit TExclusiveFile(const std::string& path); // throws EFCreateError
    explicit TExclusiveFile(int fd) : m_fd(fd) {}     // takes the descriptor over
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
