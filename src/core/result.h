#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace orvo {

// What went wrong, in words a user may be shown.
struct Error {
    QString message;
};

// The outcome of a fallible operation: a value, or an Error.
template <typename T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<T>(m_state); }
    T &value() & { return std::get<T>(m_state); }
    T &&value() && { return std::get<T>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const QString &error() const { return std::get<Error>(m_state).message; }

private:
    std::variant<T, Error> m_state;
};

// For operations that return nothing on success.
struct Done {};
using Status = Result<Done>;
inline Status success() { return Done{}; }
inline Error failure(QString message) { return Error{std::move(message)}; }

} // namespace orvo
