/*
 * Keeps up to four handlers in fixed slots; reach calls each filled slot in slot order, and
 * install fills the first empty slot, dropping a handler when all four are taken.
 */
#include "platform/testhooks.h"

#include <array>

namespace testhooks {
namespace {

std::array<Handler, 4> g_handlers{};

} // namespace

void reach(Point point)
{
    for (Handler handler : g_handlers) {
        if (handler)
            handler(point);
    }
}

void install(Handler handler)
{
    for (Handler& slot : g_handlers) {
        if (!slot) {
            slot = handler;
            return;
        }
    }
}

} // namespace testhooks
