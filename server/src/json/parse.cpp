#include "json/parse.hpp"

#include "yaml_parser/utf8.hpp"

#include <cstdint>
#include <vector>

namespace json {

namespace {

// Builds the value tree from nlohmann's SAX events. Written out (rather than nlohmann's own DOM
// parser) for two reasons: the depth bound has to stop the parse at the first value too deep,
// and "-0" has to become a float, which needs to see the event before it becomes a value.
class TreeBuilder {
public:
  TreeBuilder(Value& root, std::size_t max_depth, std::span<DecodedString> decoded)
      : root_(root), max_depth_(max_depth), decoded_(decoded) {}

  bool null() { return put(Value(nullptr)); }
  bool boolean(bool v) { return put(Value(v)); }
  bool number_integer(Value::number_integer_t v) {
    // nlohmann's lexer reports every integer written with a minus sign here and every other
    // integer through number_unsigned; so a 0 here was written "-0", which is a float.
    if (v == 0) {
      return put(Value(-0.0));
    }
    return put(Value(v));
  }
  bool number_unsigned(Value::number_unsigned_t v) { return put(Value(v)); }
  bool number_float(Value::number_float_t v, const Value::string_t& /*text*/) {
    return put(Value(v));
  }
  bool string(Value::string_t& v) { return put(Value(std::move(take_decoded(v)))); }
  bool binary(Value::binary_t& v) { return put(Value::binary(std::move(v))); }

  bool start_object(std::size_t /*elements*/) { return open(Value::object()); }
  bool key(Value::string_t& k) {
    // operator[] on an existing key hands back its slot: the later duplicate overwrites it.
    member_slot_ = &(*open_.back()->get_ptr<Value::object_t*>())[std::move(take_decoded(k))];
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t /*elements*/) { return open(Value::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& last_token,
                   const nlohmann::detail::exception& ex) {
    syntax_message_ = tidy_message(ex.what(), last_token);
    return false;
  }

  bool too_deep() const { return too_deep_; }
  std::string& syntax_message() { return syntax_message_; }

  static std::string tidy_message(std::string_view what, std::string_view last_token) {
    // Drop the "[json.exception.parse_error.101] " tag: it names the library, not the input.
    if (what.starts_with("[json.exception.")) {
      const auto close = what.find("] ");
      if (close != std::string_view::npos) {
        what.remove_prefix(close + 2);
      }
    }
    std::string message(what);
    // The excerpt of the input can be a whole multi-megabyte string literal; keep its end,
    // where the lexer stopped.
    const std::string marker = "; last read: '" + std::string(last_token) + "'";
    const auto at = message.find(marker);
    if (at != std::string::npos && last_token.size() > limits::max_error_excerpt_bytes) {
      std::size_t start = last_token.size() - limits::max_error_excerpt_bytes;
      while (start < last_token.size() && yaml_parser::utf8::is_continuation(last_token[start])) {
        ++start;
      }
      const std::string shortened =
          "; last read: '..." + std::string(last_token.substr(start)) + "'";
      message.replace(at, marker.size(), shortened);
    }
    // The excerpt holds raw input bytes, ill-formed UTF-8 included.
    return yaml_parser::utf8::repair(message);
  }

private:
  // The string token just read, or the caller's value for it when it decoded that one itself.
  Value::string_t& take_decoded(Value::string_t& read) {
    const std::size_t token = tokens_++;
    if (decoded_.empty() || decoded_.front().token != token)
      return read;
    Value::string_t& value = decoded_.front().value;
    decoded_ = decoded_.subspan(1);
    return value;
  }

  // The slot the next value goes into, or nothing when it would lie too deep.
  Value* next_slot() {
    if (open_.size() > max_depth_) {
      too_deep_ = true;
      return nullptr;
    }
    if (open_.empty()) {
      return &root_;
    }
    Value& container = *open_.back();
    if (container.is_array()) {
      auto& items = *container.get_ptr<Value::array_t*>();
      items.emplace_back();
      return &items.back();
    }
    return member_slot_;
  }

  bool put(Value&& v) {
    Value* slot = next_slot();
    if (slot == nullptr) {
      return false;
    }
    *slot = std::move(v);
    return true;
  }

  bool open(Value&& empty_container) {
    Value* slot = next_slot();
    if (slot == nullptr) {
      return false;
    }
    *slot = std::move(empty_container);
    // Stable while open: its parent array gains no element and map nodes never move until
    // this container is closed.
    open_.push_back(slot);
    return true;
  }

  Value& root_;
  std::size_t max_depth_;
  std::span<DecodedString> decoded_;
  std::size_t tokens_ = 0;
  std::vector<Value*> open_;
  Value* member_slot_ = nullptr;
  bool too_deep_ = false;
  std::string syntax_message_;
};

// Worded like nlohmann's own messages: 1-based line, column counting bytes up to and including
// the offending one.
std::string nul_message(std::string_view text, std::size_t nul) {
  const auto before = text.substr(0, nul);
  std::size_t line = 1;
  for (const char c : before) {
    line += c == '\n' ? 1 : 0;
  }
  const auto line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? nul + 1 : nul - line_start;
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
         ": syntax error while parsing value - unexpected NUL byte";
}

} // namespace

ParseResult parse(std::string_view text, std::size_t max_depth) {
  return parse(text, max_depth, {});
}

ParseResult parse(std::string_view text, std::size_t max_depth, std::span<DecodedString> decoded) {
  Value root;
  TreeBuilder builder(root, max_depth, decoded);
  bool ok = false;
  try {
    ok = Value::sax_parse(text.data(), text.data() + text.size(), &builder);
  } catch (const nlohmann::json::exception& ex) {
    // The SAX parser reports errors through parse_error; this only guards the contract.
    return yaml_parser::unexpected(
        ParseError{ParseErrorKind::Syntax, TreeBuilder::tidy_message(ex.what(), {})});
  }
  if (ok) {
    // nlohmann's lexer takes a NUL byte for the end of the input, so "{}\0garbage" parses.
    // A raw NUL is never valid JSON (not even inside a string), so any NUL refuses the text.
    const auto nul = text.find('\0');
    if (nul == std::string_view::npos) {
      return root;
    }
    return yaml_parser::unexpected(ParseError{ParseErrorKind::Syntax, nul_message(text, nul)});
  }
  if (builder.too_deep()) {
    return yaml_parser::unexpected(
        ParseError{ParseErrorKind::TooDeep,
                   "JSON nested deeper than " + std::to_string(max_depth) + " levels"});
  }
  if (builder.syntax_message().empty()) {
    return yaml_parser::unexpected(ParseError{ParseErrorKind::Syntax, "invalid JSON"});
  }
  return yaml_parser::unexpected(
      ParseError{ParseErrorKind::Syntax, std::move(builder.syntax_message())});
}

} // namespace json
