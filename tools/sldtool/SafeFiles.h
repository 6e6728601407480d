#pragma once
// The files a manifest names and the folder extract fills, handled so that
// someone else's manifest or folder cannot turn the tool against its user:
// pack reads regular files only, of a size a record can hold, and by default
// only inside the manifest's folder (so a manifest someone sends cannot make
// pack embed ~/.ssh/id_rsa in the show sent back); extract writes relative
// to its folder opened once and never through, or over, a symbolic link.
// Every refusal is an InputError saying why.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

namespace sldtool {

// The largest file pack embeds: a record's size is a signed 32-bit count
// that also covers its header and the item's other parts.
constexpr std::int64_t kMaxEmbeddedFile = 0x7FFFFFFF - 0x10000;

// Which files a manifest may name.
struct TInputRule {
    QString folder;             // the manifest's folder
    bool allowOutside = false;  // --allow-outside: any regular file
};

// The whole of the regular file at `path`, at most maxBytes long. Without
// rule.allowOutside the file, as opened (links resolved), must lie inside
// rule.folder (links resolved too). Never blocks on a FIFO or reads a device.
QByteArray ReadInputFile(const QString& path, const TInputRule& rule,
                         std::int64_t maxBytes = kMaxEmbeddedFile);

// Only the regular-file and size rules, for files given on the command line.
QByteArray ReadRegularFile(const QString& path, std::int64_t maxBytes = kMaxEmbeddedFile);
// InputError "cannot read PATH: <the system's reason>" unless path is a
// regular file that can be opened for reading; reads nothing.
void RequireRegularFile(const QString& path);

// The folder extract writes into: made if missing, then opened once; every
// file is created relative to that handle with O_NOFOLLOW. An existing
// symbolic link (or anything but a regular file) under a name to be written
// is refused, and neither it nor its target is touched. Each file is written
// under a temporary name beside it and renamed into place when whole.
class TTargetDir {
public:
    explicit TTargetDir(const QString& path);
    ~TTargetDir();
    TTargetDir(const TTargetDir&) = delete;
    TTargetDir& operator=(const TTargetDir&) = delete;

    void Write(const QString& name, std::span<const std::uint8_t> bytes);
    void Write(const QString& name, const QByteArray& bytes);
    // bytes, then zeros zero bytes, written in pieces.
    void Write(const QString& name, std::span<const std::uint8_t> bytes, std::size_t zeros);
    // Copies the file at sourcePath in pieces, never holding it whole.
    void CopyFrom(const QString& name, const QString& sourcePath);

private:
    class TOutFile;
    int m_fd = -1;
    QString m_path;
};

} // namespace sldtool
