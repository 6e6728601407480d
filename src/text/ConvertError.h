#pragma once
// The runtime's conversion error: raised by the formatter for a specifier
// that does not fit its argument or has none.

#include <stdexcept>
#include <string>

class EConvertError : public std::runtime_error {
public:
    // The message in the ANSI code page (UTF-8).
    explicit EConvertError(const std::string& Message) : std::runtime_error(Message) {}
};
