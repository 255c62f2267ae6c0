#pragma once
#include <QEvent>
#include <QPointer>
#include <functional>
#include <type_traits>
#include <utility>

namespace kv::ui {

// The one exception guard: runs `work`, and sends whatever it throws to the application
// object's handler. Nothing leaves it, so nothing reaches Qt's event loop or a C export.
void guarded(QObject* sender, const std::function<void()>& work) noexcept;

namespace detail {
// Calls `handler` with the signal's arguments when it takes them, else with none.
template<typename F, typename... Args>
void invokeHandler(F& handler, Args&&... args)
{
    if constexpr (std::is_invocable_v<F&, Args...>)
        std::invoke(handler, std::forward<Args>(args)...);
    else
        std::invoke(handler);
}
} // namespace detail

// Wraps a handler for connect(): guard(this, [this] { B_SairClick(this); }).
// The handler may take the signal's arguments or none.
template<typename F>
auto guard(QObject* sender, F handler)
{
    return [sender = QPointer<QObject>(sender), handler = std::move(handler)](auto&&... args) mutable {
        guarded(sender.data(), [&] { detail::invokeHandler(handler, std::forward<decltype(args)>(args)...); });
    };
}

// Base for module windows and widgets: every event they receive (show, close, keys, paint...)
// is handled inside the guard. Use as `class TF_X : public kv::ui::Guarded<QDialog>`.
template<typename Base>
class Guarded : public Base {
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override
    {
        bool result = false;
        guarded(this, [&] { result = Base::event(e); });
        return result;
    }
};

} // namespace kv::ui
