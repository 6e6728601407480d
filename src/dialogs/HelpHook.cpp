/*
 * Keeps one process-wide help callback and forwards help requests to it, dropping them while it is
 * empty.
 */
#include "dialogs/HelpHook.h"

namespace sld {
namespace {
THelpHook& Hook()
{
    static THelpHook hook;
    return hook;
}
} // namespace

void SetHelpHook(THelpHook hook)
{
    Hook() = std::move(hook);
}

void ShowHelpContext(std::int32_t HelpContext, const std::string& HelpFile)
{
    if (Hook())
        Hook()(HelpContext, HelpFile);
}

} // namespace sld
