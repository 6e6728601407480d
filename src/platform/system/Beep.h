#pragma once
// MessageBeep(0): the system beep, through a hook tests can count.

#include <functional>

namespace sld {

void MessageBeep();
// Replaces what MessageBeep does; an empty function restores the system beep.
void SetBeepHook(std::function<void()> hook);

} // namespace sld
