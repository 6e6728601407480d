#pragma once
// Whole-file reading and writing for the commands; failures are bad input.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace sldtool {

QByteArray ReadWholeFile(const QString& path);
// Writes atomically (a temporary file renamed over the target, see
// OutputFile.h); executable files get mode 0777 less the umask.
void WriteWholeFile(const QString& path, const QByteArray& bytes, bool executable = false);

inline std::vector<std::uint8_t> ToVector(const QByteArray& a) { return {a.begin(), a.end()}; }
inline QByteArray ToByteArray(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// The player executable to bundle with: the given path, else sldplay
// beside this tool.
QString PlayerPath(const QString& given, const QString& toolPath);
// Writes the player executable with the payload behind it to outPath (mode
// 0755); a player it cannot go behind is bad input naming the player.
void WritePlayerWithPayload(const QString& playerPath, std::span<const std::uint8_t> payload,
                            const QString& outPath);

} // namespace sldtool
