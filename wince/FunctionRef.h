#pragma once
// A reference to something callable, for calls that run a caller's lambda before they return
// (painting under a lock, for instance). Unlike std::function it never copies the callable, so
// it never allocates; the callable must outlive the reference, which a lambda passed straight
// to the call does.

#include <type_traits>
#include <utility>

namespace wince {

template<typename Signature>
class FunctionRef;

template<typename R, typename... Args>
class FunctionRef<R(Args...)> {
public:
    template<typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>>>
    FunctionRef(F&& callable) // NOLINT(google-explicit-constructor): stands in for a callable argument
        : m_callable(const_cast<void*>(static_cast<const void*>(&callable)))
        , m_call([](void* callable, Args... args) -> R {
            return (*static_cast<std::remove_reference_t<F>*>(callable))(std::forward<Args>(args)...);
        })
    {
    }

    R operator()(Args... args) const { return m_call(m_callable, std::forward<Args>(args)...); }

private:
    void* m_callable;
    R (*m_call)(void*, Args...);
};

}
