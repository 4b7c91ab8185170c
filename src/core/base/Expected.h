#pragma once
// A value or the reason there is none. The library's functions return one of
// these instead of reporting through globals or a window, so that every
// caller decides for itself what to tell the user.

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

template <class E>
struct Unexpected {
    E error;
};

template <class E>
Unexpected<E> Fail(E error)
{
    return Unexpected<E>{std::move(error)};
}

template <class T, class E>
class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& operator*() { assert(has_value()); return std::get<0>(m_state); }
    const T& operator*() const { assert(has_value()); return std::get<0>(m_state); }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

    const E& error() const { assert(!has_value()); return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

// Success, or the reason for failure, for an operation that gives nothing back.
template <class E>
class Expected<void, E> {
public:
    Expected() = default;
    Expected(Unexpected<E> failure) : m_failure(std::move(failure.error)) {}

    bool has_value() const { return !m_failure.has_value(); }
    explicit operator bool() const { return has_value(); }

    const E& error() const { assert(!has_value()); return *m_failure; }

private:
    std::optional<E> m_failure;
};
