/*
 * Turns exceptions into calls of the application's handler; one thrown by that handler itself
 * terminates the program.
 */
#include "guard.h"
#include "application.h"

namespace kv::ui {

void guarded(QObject* sender, const std::function<void()>& work) noexcept
{
    try {
        work();
    } catch (...) {
        Application::instance().handleException(sender, std::current_exception());
    }
}

} // namespace kv::ui
