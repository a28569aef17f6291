#pragma once
// What a store hands back: the value, or why there is none. A store never shows anything; the
// caller decides where the message goes (a dialog, the kiosk's panel, a log line).

#include <QString>

#include <optional>
#include <utility>
#include <variant>

struct StoreError {
    QString message; // Chinese: what failed and what to do
    QString engine;  // the engine's own text, for support; may be empty

    // The message, with the engine's text on a line of its own after it (when there is one).
    QString text() const
    {
        const QString e = engine.trimmed();
        return e.isEmpty() ? message : message + u'\n' + e;
    }
};

template <typename T>
class [[nodiscard]] StoreResult final
{
public:
    StoreResult(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    StoreResult(StoreError error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(m_v); }
    T& value() & { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const StoreError& error() const { return std::get<1>(m_v); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, StoreError> m_v;
};

template <>
class [[nodiscard]] StoreResult<void> final
{
public:
    StoreResult() = default;
    StoreResult(StoreError error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const StoreError& error() const { return *m_error; }

private:
    std::optional<StoreError> m_error;
};
