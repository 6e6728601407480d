#pragma once
// A file the tool writes, put in place only once it is whole: the bytes go
// to a temporary file in the target's folder, which is renamed over the
// target when the command is done with it. Until then the target keeps what
// it had, and the temporary file goes again when the command fails or is
// interrupted (Ctrl+C, SIGTERM, SIGHUP: the handler removes it and passes
// the signal on to what handled it before, the private directory's cleanup,
// which ends the tool as it would have), so no truncated PNG or PDF is ever
// left behind. "-" stands for stdout where a command allows it.

#include <QFile>
#include <QString>

#include <memory>

namespace sldtool {

class TOutputFile {
public:
    enum class TMode { Plain, Executable };

    // Opens the temporary file beside path (or stdout for "-" when
    // stdoutAllowed; else "-" is a usage error). InputError with the
    // system's reason when it cannot be made.
    TOutputFile(const QString& path, bool stdoutAllowed, TMode mode = TMode::Plain);
    // Removes the temporary file unless Commit() ran.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // Where the bytes go.
    QIODevice& Device() { return m_file; }
    bool IsStdout() const { return m_stdout; }
    const QString& Path() const { return m_path; }

    // Flushes, sets the mode and renames the temporary file over the target
    // (for stdout: flushes). InputError with the reason when that fails.
    void Commit();

private:
    QString m_path;
    QString m_target;  // the file renamed over: m_path, or the file it links to
    QString m_temp;
    bool m_stdout = false;
    bool m_committed = false;
    TMode m_mode;
    QFile m_file;
    int m_slot = -1;
};

// For files written to a temporary name by other means (extract's folder):
// names the temporary file at path to the signal handler, which removes it
// on SIGINT, SIGTERM or SIGHUP; returns a slot for ForgetTempFile (-1 when
// all are taken: then nothing removes it).
int RememberTempFile(const QByteArray& path);
void ForgetTempFile(int slot);

// A test stops the tool here (SIGSTOP) when SLDTOOL_TEST_STOP_BEFORE_RENAME
// is set: an output is written whole but not yet renamed, the worst moment
// to be interrupted.
void StopBeforeRenameForTests();

// Writes bytes to path as TOutputFile does.
void WriteOutputFile(const QString& path, const QByteArray& bytes, bool stdoutAllowed,
                     TOutputFile::TMode mode = TOutputFile::TMode::Plain);

} // namespace sldtool
