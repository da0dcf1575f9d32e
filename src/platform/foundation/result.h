#pragma once
// The outcome of an operation that can fail: a value, or the Error that says why there is none.
// It reads like std::optional (operator bool, *, ->, value(), value_or()) and adds error().
// Result<void> is a success or an Error.
//
//   Result<Data> read = FileManager::defaultManager().contentsAtPath(path);
//   if (!read) return read.error();
//   use(*read);
#include <concepts>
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
class Result;

namespace result_detail {
template <class U>
inline constexpr bool kIsOptional = false;
template <class U>
inline constexpr bool kIsOptional<std::optional<U>> = true;

// What a Result compares with as a value: anything its value compares with, except another
// Result, an Error and optionals (whether a failure equals std::nullopt is no question to
// answer by accident: convert with toOptional() to compare as optionals).
template <class T, class U>
concept ComparableValue =
    !std::is_same_v<U, Error> && !std::is_same_v<U, std::nullopt_t> && !kIsOptional<U> &&
    !std::is_base_of_v<Result<T>, U> && requires(const T& t, const U& u) {
      { t == u } -> std::convertible_to<bool>;
    };
}  // namespace result_detail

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

  // Equal to a value when it holds an equal value; a failure equals no value.
  template <class U>
    requires result_detail::ComparableValue<T, U>
  friend bool operator==(const Result& result, const U& value) {
    return result.has_value() && *result == value;
  }
  // Equal when both hold equal values or both failed with equal errors.
  friend bool operator==(const Result& a, const Result& b)
    requires std::equality_comparable<T>
  {
    if (a.has_value() != b.has_value()) return false;
    return a.has_value() ? *a == *b : a.error() == b.error();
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
  // Equal when both succeeded or both failed with equal errors.
  friend bool operator==(const Result& a, const Result& b) { return a.error_ == b.error_; }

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
