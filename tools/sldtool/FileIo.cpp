/*
 * Reads and writes whole files in one go and puts a payload behind a player executable. Each
 * failed read leaves as an InputError carrying the path and the reason Qt gives, so a caller gets
 * all of the bytes or none. Bundling joins the two halves: the player is read, extended in memory
 * and written out as an executable.
 */
#include "FileIo.h"

#include "Command.h"
#include "OutputFile.h"

#include "demo/PayloadWriter.h"

#include <QFile>
#include <QFileInfo>

namespace sldtool {

QByteArray ReadWholeFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw InputError("cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
    QByteArray bytes = f.readAll();
    // readAll has no failure result of its own, so a read that breaks off midway shows only in the
    // error state.
    if (f.error() != QFileDevice::NoError)
        throw InputError("cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
    return bytes;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes, bool executable)
{
    WriteOutputFile(path, bytes, false, executable ? TOutputFile::TMode::Executable : TOutputFile::TMode::Plain);
}

QString PlayerPath(const QString& given, const QString& toolPath)
{
    if (!given.isEmpty())
        return given;
    const QString beside = QFileInfo(toolPath).absolutePath() + "/sldplay";
    if (!QFileInfo::exists(beside))
        throw InputError("no player: " + beside.toStdString() + " does not exist (give --player EXE)");
    return beside;
}

void WritePlayerWithPayload(const QString& playerPath, std::span<const std::uint8_t> payload,
                            const QString& outPath)
{
    // The result is complete in memory before writing starts, so a player that AttachPayload
    // refuses leaves outPath untouched.
    const QByteArray player = ReadWholeFile(playerPath);
    std::vector<std::uint8_t> out;
    try {
        out = sld::AttachPayload(ToVector(player), payload);
    } catch (const std::invalid_argument& e) {
        throw InputError(playerPath.toStdString() + ": " + e.what());
    }
    WriteWholeFile(outPath, ToByteArray(out), true);
}

} // namespace sldtool
