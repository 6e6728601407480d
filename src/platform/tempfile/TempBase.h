#pragma once
// Inside the temporary-file service: where the private directory is made,
// the sweep of directories that killed players left, and the emptying and
// removal of one such directory through its handle.

#include <string>

namespace sld::tempfile {

// The directory the private directory is made in, open.
struct TTempBase {
    int fd = -1;       // -1 when there is none; `why` says why
    std::string path;  // without a trailing '/'
    std::string why;
};

// The system temporary directory, unless everyone may write to it without
// the sticky bit: then the per-user runtime directory ($XDG_RUNTIME_DIR, or
// our own 0700 directory under the user's cache directory), with a warning.
TTempBase OpenTempBase();

// True for the names our directories get: "sldplay-" and six letters or
// digits.
bool IsPrivateDirName(const char* name);

// Directories of ours under the base that no process holds locked and that
// have not changed for a minute are removed.
void SweepLeftDirs(int baseFd);

// Empties the directory open as dirFd, then removes the entry `name` of
// baseFd if it still is that directory. Only async-signal-safe calls, as it
// also runs from the signal handler; dirFd stays open.
void RemoveDirAt(int baseFd, const char* name, int dirFd);

} // namespace sld::tempfile
