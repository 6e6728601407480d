/*
 * Reads the /proc/self/exe link; a failed read gives an empty string.
 */
#include "platform/system/ExePath.h"

#include <filesystem>

namespace sld {

std::string OwnExecutablePath()
{
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

} // namespace sld
