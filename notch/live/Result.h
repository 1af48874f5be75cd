// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <variant>

// A failure as the user will eventually read it: errors made by the application carry the
// domain "Tavrin" and code 1 (or the tool's exit status); platform errors keep their own domain.
struct Failure {
    QString domain = QStringLiteral("Tavrin");
    int code = 1;
    QString message;

    static Failure tavrin(QString message, int code = 1) {
        return Failure{QStringLiteral("Tavrin"), code, std::move(message)};
    }
    bool operator==(const Failure&) const = default;
};

// The value of an operation or the reason it failed. Nothing in the notch libraries throws; every
// fallible operation returns one of these, and the caller turns the failure into a text in one place.
template <typename T> class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Failure& failure() const { return std::get<1>(m_state); }
    // Convenience for callers that only show the text.
    QString message() const { return ok() ? QString() : failure().message; }

private:
    std::variant<T, Failure> m_state;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *m_failure; }
    QString message() const { return ok() ? QString() : m_failure->message; }

private:
    std::optional<Failure> m_failure;
};
