#pragma once
// Raised by the media player when a clip cannot be opened or a command needs
// an open clip; carries the reason as text.

#include <stdexcept>

namespace sld {

class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sld
