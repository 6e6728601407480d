#pragma once
// The application object's services the player uses.

#include <string>

namespace sld {

// Runs the pending events until none is left (Application.ProcessMessages).
// Nested calls are allowed.
void ProcessMessages();

// The application's title, the task-bar text: "Demo" at first, then the
// presentation's title.
void SetApplicationTitle(const std::string& title);

} // namespace sld
