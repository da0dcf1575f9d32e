#pragma once
// The outcome of an operation that can fail: a value, or the Error that says why there is none.
// It reads like std::optional (operator bool, *, ->, value(), value_or()) and adds error().
// Result<void> is a success or an Error.
//
//   Result<Data> read = FileManager::defaultManager().contentsAtPath(path);
//   if (!read) return read.error();
//   use(*read);
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/foundation/error.h"

namespace qimu {

// Thrown by value() of a Result that holds an error; what() is the error's description.
class BadResultAccess : public std::exception {
 public:
  explicit BadResultAccess(Error error)
      : error_(std::move(error)), what_(error_.localizedDescription()) {}
  const Error& error() const noexcept { return error_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Error error_;
  std::string what_;
};

template <class T>
class Result {
  static_assert(!std::is_same_v<std::remove_cvref_t<T>, Error>, "Result<Error> reads ambiguously");

 public:
  using value_type = T;

  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class U>
  static constexpr bool kMakesValue =
      std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
      !std::is_same_v<std::remove_cvref_t<U>, Error> &&
      !std::is_same_v<std::remove_cvref_t<U>, Result>;
  // Any value T can be made from (a string literal for Result<std::string>, a Dictionary for
  // Result<Value> ...).
  template <class U, std::enable_if_t<kMakesValue<U>, int> = 0>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  T& value() & {
    check();
    return std::get<0>(state_);
  }
  const T& value() const& {
    check();
    return std::get<0>(state_);
  }
  T&& value() && {
    check();
    return std::get<0>(std::move(state_));
  }
  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  T value_or(U&& fallback) && {
    return has_value() ? std::get<0>(std::move(state_)) : static_cast<T>(std::forward<U>(fallback));
  }

  // The error; only when there is no value.
  const Error& error() const& { return std::get<1>(state_); }
  Error&& error() && { return std::get<1>(std::move(state_)); }

  // The value as an optional, dropping the error; also implicitly, for callers that only
  // ask whether there is a value.
  operator std::optional<T>() const& { return toOptional(); }
  operator std::optional<T>() && { return std::move(*this).toOptional(); }
  std::optional<T> toOptional() const& {
    return has_value() ? std::optional<T>(std::get<0>(state_)) : std::nullopt;
  }
  std::optional<T> toOptional() && {
    return has_value() ? std::optional<T>(std::get<0>(std::move(state_))) : std::nullopt;
  }
  // The error as an optional: nullopt on success.
  std::optional<Error> errorIfAny() const {
    return has_value() ? std::nullopt : std::optional<Error>(std::get<1>(state_));
  }

 private:
  void check() const {
    if (!has_value()) throw BadResultAccess(std::get<1>(state_));
  }
  std::variant<T, Error> state_;
};

template <>
class Result<void> {
 public:
  using value_type = void;

  Result() = default;  // success
  Result(Error error) : error_(std::move(error)) {}

  bool has_value() const noexcept { return !error_; }
  explicit operator bool() const noexcept { return has_value(); }
  // Throws BadResultAccess when it failed.
  void value() const {
    if (error_) throw BadResultAccess(*error_);
  }
  const Error& error() const& { return *error_; }
  Error&& error() && { return std::move(*error_); }
  std::optional<Error> errorIfAny() const { return error_; }

 private:
  std::optional<Error> error_;
};

// Fills *out with the result's error when it failed and out is not null, and answers whether
// it succeeded: the bridge for interfaces that keep an error out-parameter.
template <class T>
bool reportError(const Result<T>& result, Error* out) {
  if (!result && out) *out = result.error();
  return result.has_value();
}
template <class T>
bool reportError(const Result<T>& result, std::optional<Error>* out) {
  if (out) *out = result.errorIfAny();
  return result.has_value();
}

}  // namespace qimu
