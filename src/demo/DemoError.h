#pragma once
// Damaged presentation data. what() is the player's message 100, the text
// the user sees; where the damage was found travels with it for sldtool.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sld {

// Resource string 100, the player's answer to any damaged data file.
constexpr const char* DamagedDataMessage = "Niewłaściwy lub uszkodzony plik danych !";

class TDemoDataError : public std::runtime_error {
public:
    // part: the part index, -1 for the container itself; offset: the payload
    // offset (container) or the offset in the decompressed part (records),
    // -1 when unknown.
    TDemoDataError(std::string detail, int part = -1, std::int64_t offset = -1);

    const std::string& Detail() const { return m_detail; }
    int Part() const { return m_part; }
    std::int64_t Offset() const { return m_offset; }
    // "part 2, decompressed offset 14: record size 3 is below 6", or for
    // the container "file offset 252: payload offset ... outside the file"
    std::string Where() const;

private:
    std::string m_detail;
    int m_part;
    std::int64_t m_offset;
};

// A file that holds no presentation at all: neither a payload header at its
// start nor one where its word at file offset 252 points. Damaged data to the
// player (message 100); sldtool says "no presentation found in FILE".
class TNoPresentationError : public TDemoDataError {
public:
    explicit TNoPresentationError(const std::string& path)
        : TDemoDataError("no presentation found in " + path), m_path(path) {}
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace sld
