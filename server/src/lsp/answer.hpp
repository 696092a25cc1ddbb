// The outcome of a request, in either direction: a result value (null included) or an error. A
// request handler may also answer with JSON text it wrote itself (`JsonText`), which goes into
// the response as it is.
#pragma once

#include "lsp/error.hpp"
#include "yaml_parser/expected.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <utility>
#include <variant>

namespace lsp {

/// The result, or the error the request was answered with (a peer's answer to our request).
using Answer = yaml_parser::Expected<nlohmann::json, ResponseError>;

/// The text of one JSON value, written ahead by a handler whose answer is too large to build as
/// a JSON tree first (the tree costs many times the writing). The framework puts it into the
/// response unchanged and unread, so its validity is the writer's to guarantee: it is made only
/// through `JsonText::written`, whose caller vouches for the text, by writing it with
/// `lsp_types`' JSON writer (strings escaped, ill-formed UTF-8 replaced) or from `dump_json`.
/// A plain string never turns into one: a handler that answers a `std::string` answers a JSON
/// string. Move-only, so the text is never copied on its way out.
class JsonText {
public:
  /// `text` must be exactly one JSON value in UTF-8 (no bytes around it). Builds with
  /// assertions enabled check it and abort on a text that is not; release builds trust it.
  static JsonText written(std::string text);

  JsonText(JsonText&&) noexcept = default;
  JsonText& operator=(JsonText&&) noexcept = default;
  JsonText(const JsonText&) = delete;
  JsonText& operator=(const JsonText&) = delete;

  const std::string& text() const { return text_; }
  /// The text itself, moved out (its buffer, with any spare capacity, comes along).
  std::string release() && { return std::move(text_); }

private:
  explicit JsonText(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

/// What a request handler answers with: a JSON value, or a value it wrote as text already.
using Result = std::variant<nlohmann::json, JsonText>;

/// A request handler's outcome: its result, or the error the request is answered with.
using Reply = yaml_parser::Expected<Result, ResponseError>;

} // namespace lsp
