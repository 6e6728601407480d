#pragma once
#include <string>

namespace sld {
// Full path of the running program's own file (/proc/self/exe).
std::string OwnExecutablePath();
} // namespace sld
