// Failures as values.
//
// Every operation that can fail returns either its result or a failure text
// (Russian operation name and/or the system's message with " (os error N)").
// No exception crosses a module boundary.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kavro {

// Success, or one failure text.
class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status success() { return Status(); }
  static Status fail(std::string text) {
    Status s;
    s.failure_ = std::move(text);
    return s;
  }

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  // The failure text; empty on success.
  const std::string& failure() const {
    static const std::string kEmpty;
    return failure_ ? *failure_ : kEmpty;
  }

 private:
  std::optional<std::string> failure_;
};

// A value of T, or one failure text.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  static Result fail(std::string text) {
    return Result(std::in_place_index<1>, std::move(text));
  }
  // Carries the failure of a Status over unchanged. Precondition: !s.ok().
  static Result fail(const Status& s) { return fail(s.failure()); }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }

  const std::string& failure() const {
    static const std::string kEmpty;
    return ok() ? kEmpty : std::get<1>(v_);
  }

 private:
  template <std::size_t I, class A>
  Result(std::in_place_index_t<I> i, A&& a) : v_(i, std::forward<A>(a)) {}
  std::variant<T, std::string> v_;
};

}  // namespace kavro
