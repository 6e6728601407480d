#pragma once
// The application's help system, as far as the dialogs need one: a help
// button hands the form's help context (and help file) to the installed
// hook. The player installs none, so a help button then does nothing.

#include <cstdint>
#include <functional>
#include <string>

namespace sld {

using THelpHook = std::function<void(std::int32_t HelpContext, const std::string& HelpFile)>;

// Replaces the hook; an empty function removes it.
void SetHelpHook(THelpHook hook);
// Asks the hook, if one is installed, to show the help context.
void ShowHelpContext(std::int32_t HelpContext, const std::string& HelpFile);

} // namespace sld
