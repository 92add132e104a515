// Error values and results shared by the front end and the executable readers.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace lorix {

/// A message with an optional cause; text() reads "msg: cause: ...".
class Error {
 public:
  explicit Error(std::string msg) : msg_(std::move(msg)) {}
  Error(std::string msg, Error cause)
      : msg_(std::move(msg)), cause_(std::make_shared<const Error>(std::move(cause))) {}

  const std::string& msg() const { return msg_; }
  const Error* cause() const { return cause_.get(); }
  std::string text() const { return cause_ ? msg_ + ": " + cause_->text() : msg_; }

 private:
  std::string msg_;
  std::shared_ptr<const Error> cause_;  // shared: Error stays copyable
};

template <class T>
using Result = std::expected<T, Error>;

/// Wrapping an absent error yields no error.
inline std::optional<Error> wrap(std::string msg, std::optional<Error> cause) {
  if (!cause) return std::nullopt;
  return Error(std::move(msg), std::move(*cause));
}

/// Shorthand for returning a failure: `return fail("what", std::move(cause));`
inline std::unexpected<Error> fail(std::string msg) {
  return std::unexpected(Error(std::move(msg)));
}
inline std::unexpected<Error> fail(std::string msg, Error cause) {
  return std::unexpected(Error(std::move(msg), std::move(cause)));
}

}  // namespace lorix
