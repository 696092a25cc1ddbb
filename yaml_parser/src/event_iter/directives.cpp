// Directive lines. The line is taken before it is examined, so a refused directive is consumed;
// the checks run in a fixed order and the first failing one is the error.
#include "event_iter/directives.hpp"

#include "chars/chars.hpp"
#include "event_iter/directive_scope.hpp"
#include "event_iter/properties.hpp"
#include "event_iter/state.hpp"
#include "lexer/lexer.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <string>

namespace yaml_parser::event_iter::directives {

namespace {

namespace ds = event_iter::directive_scope;

using ascii::is_blank;

bool is_ascii_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view trim_leading_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i]))
    ++i;
  return text.substr(i);
}

std::size_t find_blank(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !is_blank(text[i]))
    ++i;
  return i;
}

// A text in double quotes with quote, backslash, tab and other unprintable characters escaped,
// so a message shows exactly what was read.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [c, len] = utf8::decode(text, i);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\t') {
      out += "\\t";
    } else if (c != ' ' && !chars::is_ns_char(c)) {
      out += "\\u{";
      ascii::append_hex(out, c);
      out += '}';
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  out.push_back('"');
  return out;
}

// The first character of `text` that is not an ns-char, skipping blanks when `allow_blanks`.
std::optional<char32_t> first_non_ns_char(std::string_view text, bool allow_blanks) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [c, len] = utf8::decode(text, i);
    if (!chars::is_ns_char(c) && !(allow_blanks && (c == ' ' || c == '\t')))
      return c;
    i += len;
  }
  return std::nullopt;
}

Error parameter_error(char32_t c, Pos at) {
  return Error{"directive parameter contains non-printable character " + chars::code_point_text(c),
               at, ErrorKind::InvalidCharacter};
}

// The parameters split at ASCII whitespace; the first piece holding a character that is not an
// ns-char fails (a comment after the parameters is checked as well).
std::optional<Error> check_parameter_pieces(std::string_view params, Pos at) {
  std::size_t i = 0;
  while (i < params.size()) {
    if (is_ascii_whitespace(params[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < params.size() && !is_ascii_whitespace(params[end]))
      ++end;
    if (auto bad = first_non_ns_char(params.substr(i, end - i), false)) {
      return parameter_error(*bad, at);
    }
    i = end;
  }
  return std::nullopt;
}

// An unsigned byte in decimal: an optional "+", one or more ASCII digits, at most 255.
std::optional<std::uint8_t> read_version_number(std::string_view text) {
  if (!text.empty() && text[0] == '+')
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255)
      return std::nullopt; // also keeps long runs of digits from overflowing
  }
  return static_cast<std::uint8_t>(value);
}

Error syntax(std::string message, Pos at) {
  return Error{std::move(message), at, ErrorKind::Syntax};
}

std::optional<Error> read_yaml(DirectiveScope& scope, std::string_view params, Pos line_pos,
                               Pos params_pos) {
  if (scope.version)
    return syntax("duplicate %YAML directive in the same document", line_pos);

  std::string_view value = params.substr(0, params.find('#'));
  while (!value.empty() && is_blank(value.back()))
    value.remove_suffix(1);
  // Blanks inside are left to the trailing-content check below, which names the text.
  if (auto bad = first_non_ns_char(value, true))
    return parameter_error(*bad, line_pos);

  const std::size_t dot = params.find('.');
  if (dot == std::string_view::npos) {
    return syntax("malformed %YAML directive: expected 'major.minor', got " + quoted(params),
                  line_pos);
  }
  const std::string_view major_text = params.substr(0, dot);
  const std::string_view after_dot = params.substr(dot + 1);
  const std::string_view minor_text = after_dot.substr(0, find_blank(after_dot));
  const std::string_view trailing = trim_leading_blanks(after_dot.substr(minor_text.size()));
  if (!trailing.empty() && trailing[0] != '#') {
    return syntax("malformed %YAML directive: unexpected trailing content " + quoted(trailing),
                  line_pos);
  }
  const auto major = read_version_number(major_text);
  if (!major)
    return syntax("malformed %YAML major version: " + quoted(major_text), params_pos);
  const auto minor = read_version_number(minor_text);
  if (!minor) {
    // The major text read as a number, so it is ASCII: bytes and columns advance alike.
    const Pos minor_pos{params_pos.byte_offset + dot + 1, params_pos.line,
                        params_pos.column + dot + 1};
    return syntax("malformed %YAML minor version: " + quoted(minor_text), minor_pos);
  }
  if (*major != 1) {
    return syntax("unsupported YAML version " + std::to_string(*major) + "." +
                      std::to_string(*minor) + ": only 1.x is supported",
                  params_pos);
  }
  scope.version = YamlVersionNumber{1, *minor};
  ++scope.directive_count;
  return std::nullopt;
}

std::optional<Error> read_tag(DirectiveScope& scope, std::string_view params, Pos line_pos) {
  if (auto error = check_parameter_pieces(params, line_pos))
    return error;

  const std::size_t handle_end = find_blank(params);
  if (handle_end == params.size()) {
    return syntax("malformed %TAG directive: expected 'handle prefix', got " + quoted(params),
                  line_pos);
  }
  const std::string_view handle = params.substr(0, handle_end);
  const std::string_view rest = trim_leading_blanks(params.substr(handle_end));
  if (rest.empty())
    return syntax("malformed %TAG directive: missing prefix", line_pos);
  const std::string_view prefix = rest.substr(0, find_blank(rest));
  const std::string_view after_prefix = trim_leading_blanks(rest.substr(prefix.size()));
  if (!after_prefix.empty() && after_prefix[0] != '#') {
    return syntax("malformed %TAG directive: unexpected trailing content after prefix", line_pos);
  }
  if (!properties::is_valid_tag_handle(handle)) {
    return syntax("malformed %TAG handle: " + quoted(handle) + " is not a valid tag handle",
                  line_pos);
  }
  if (handle.size() > max_tag_handle_bytes) {
    return syntax("tag handle exceeds maximum length of " + std::to_string(max_tag_handle_bytes) +
                      " bytes",
                  line_pos);
  }
  if (prefix.size() > max_tag_prefix_bytes) {
    return syntax("tag prefix exceeds maximum length of " + std::to_string(max_tag_prefix_bytes) +
                      " bytes",
                  line_pos);
  }
  if (auto bad = validate_tag_prefix(prefix)) {
    return syntax("tag prefix contains character not allowed in URI at byte offset " +
                      std::to_string(*bad),
                  line_pos);
  }
  std::string key(handle);
  if (scope.tag_handles.contains(key)) {
    return syntax("duplicate %TAG directive for handle " + quoted(handle), line_pos);
  }
  scope.tag_handles.emplace(std::move(key), std::string(prefix));
  ++scope.directive_count;
  return std::nullopt;
}

} // namespace

std::optional<std::size_t> validate_tag_prefix(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  const char first = text[0];
  // A prefix opens with a tag character (YAML 1.2 ns-global-tag-prefix): a URI character, but
  // not "," "[" "]"; a "%" opens one as the first of an escape, which the check below reads.
  if (first == '%')
    return ds::validate_resolved_tag(text);
  if (first == ',' || first == '[' || first == ']' || !chars::is_uri_char(first))
    return 0;
  if (auto bad = ds::validate_resolved_tag(text.substr(1)))
    return *bad + 1;
  return std::nullopt;
}

std::optional<Error> try_consume_directive_line(EventIter& it) {
  const Line* next = it.lexer.buf.peek_next();
  if (!next || next->content.empty() || next->content[0] != '%')
    return std::nullopt;
  const Line line = *next;
  it.lexer.consume_line();

  auto fail = [&it](Error error) -> std::optional<Error> {
    it.state = IterState::Done;
    return error;
  };

  DirectiveScope& scope = it.directive_scope;
  if (scope.directive_count > max_directives - 1) {
    return fail(syntax("directive count exceeds maximum of " + std::to_string(max_directives) +
                           " per document",
                       line.pos));
  }

  const std::string_view after_percent = line.content.substr(1);
  const std::string_view name = after_percent.substr(0, find_blank(after_percent));
  const std::string_view spaced = after_percent.substr(name.size());
  std::string_view params = trim_leading_blanks(spaced);
  const std::size_t params_skip = 1 + name.size() + (spaced.size() - params.size());
  const Pos params_pos{line.pos.byte_offset + params_skip, line.pos.line,
                       line.pos.column + params_skip};

  if (auto bad = first_non_ns_char(name, false)) {
    return fail(
        Error{"directive name contains non-printable character " + chars::code_point_text(*bad),
              line.pos, ErrorKind::InvalidCharacter});
  }
  // A comment: a "#" after a blank (the name ends at one, so also a "#" that opens the
  // parameters). It is checked as every comment is, and the parameters end before it.
  for (std::size_t h = params.find('#'); h != std::string_view::npos; h = params.find('#', h + 1)) {
    if (h != 0 && !is_blank(params[h - 1]))
      continue;
    const std::size_t from = params_skip + h + 1;
    if (auto error =
            lexer::check_comment_text(line.content.substr(from),
                                      Pos{line.pos.byte_offset + from, line.pos.line,
                                          line.pos.column + pos::column_at(line.content, from)},
                                      it.lexer.all_printable)) {
      return fail(std::move(*error));
    }
    params = params.substr(0, h);
    break;
  }

  std::optional<Error> error;
  if (name == "YAML") {
    error = read_yaml(scope, params, line.pos, params_pos);
  } else if (name == "TAG") {
    error = read_tag(scope, params, line.pos);
  } else {
    // A reserved directive: checked, counted and otherwise ignored.
    error = check_parameter_pieces(params, line.pos);
    if (!error)
      ++scope.directive_count;
  }
  if (error)
    return fail(std::move(*error));
  return std::nullopt;
}

} // namespace yaml_parser::event_iter::directives
