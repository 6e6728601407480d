/*
 * Keeps one replaceable function in a function-local static, built at first use; while it is
 * empty, QApplication beeps.
 */
#include "platform/system/Beep.h"

#include <QApplication>

namespace sld {
namespace {
std::function<void()>& hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void MessageBeep()
{
    if (hook())
        hook()();
    else
        QApplication::beep();
}

void SetBeepHook(std::function<void()> h)
{
    hook() = std::move(h);
}

} // namespace sld
