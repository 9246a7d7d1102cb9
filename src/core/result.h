#pragma once

#include <QString>

#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvo {

// What went wrong, in words a user may be shown, and, where a caller branches
// on the kind of failure, a code (an enum of the operation, 0 when none).
struct Error {
    QString message;
    int code = 0;
};

template <typename E>
concept ErrorCode = std::is_enum_v<E>;

struct Done {};

// The outcome of a fallible operation: a value, or an Error. A result left
// unread is a failure nobody heard of, hence [[nodiscard]]; a failure that is
// ignored on purpose says so at the call (std::ignore = ..., with the reason).
template <typename T> class [[nodiscard]] Result {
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
    // The whole error, code included, to hand on to the caller unchanged.
    const Error &takeError() const { return std::get<Error>(m_state); }
    template <ErrorCode E> bool failedWith(E code) const
    {
        return !ok() && takeError().code == static_cast<int>(code);
    }

    // The error's code as E; E{} when it succeeded (for code enums whose first
    // value, 0, names success).
    template <ErrorCode E> E code() const { return ok() ? E{} : static_cast<E>(takeError().code); }

    // The outcome without its value.
    Result<Done> status() const
    {
        if (ok())
            return Done{};
        return takeError();
    }

private:
    std::variant<T, Error> m_state;
};

// For operations that return nothing on success.
using Status = Result<Done>;
inline Status success()
{
    return Done{};
}
inline Error failure(QString message)
{
    return Error{std::move(message)};
}
template <ErrorCode E> Error failure(E code, QString message)
{
    return Error{std::move(message), static_cast<int>(code)};
}

} // namespace orvo

// Hands a failed result's error on to the caller unchanged, code included:
//   ORVO_TRY_STATUS(writeSomething());  ORVO_TRY_STATUS(earlierResult);
#define ORVO_TRY_STATUS(expr)                                                                                \
    do {                                                                                                     \
        if (auto &&orvoTried_ = (expr); !orvoTried_.ok())                                                    \
            return orvoTried_.takeError();                                                                   \
    } while (false)

// Declares var as the result of expr and returns its error from the enclosing
// function when it failed; after it, *var is the value:
//   ORVO_TRY(bytes, readWholeFile(path, limit));  use(*bytes);
#define ORVO_TRY(var, expr)                                                                                  \
    auto var = (expr);                                                                                       \
    if (!var.ok())                                                                                           \
    return var.takeError()
