/*
 * Words a load error for people by visiting its `kind`. The helpers build on `with_pos`, which
 * writes a head and the position; `limit_text` and `alias_text` then add the limit or the quoted
 * name.
 */
#include "yaml_parser/load_error.hpp"

#include "yaml_parser/debug_text.hpp"

namespace yaml_parser {
namespace {

// `head` must end in its own space, since the position follows it directly.
std::string with_pos(const char* head, const Pos& pos) {
  std::string out = head;
  append_debug_text(out, pos);
  return out;
}

// `max` is the configured limit, not the count reached: with a limit of 64 the text ends in "(max:
// 64)".
std::string limit_text(const char* head, const Pos& pos, std::size_t max) {
  std::string out = with_pos(head, pos);
  out += " (max: ";
  out += std::to_string(max);
  out += ')';
  return out;
}

std::string alias_text(const char* head, const Pos& pos, const std::string& name) {
  std::string out = with_pos(head, pos);
  out += ": '";
  out += name;
  out += '\'';
  return out;
}

} // namespace

std::string LoadError::display() const {
  // There is no catch-all overload, so a new alternative of `kind` does not compile until it gets
  // its text here.
  struct Visitor {
    std::string operator()(const Parse& e) const {
      std::string out = with_pos("parse error at ", e.error.pos);
      out += ": ";
      out += e.error.message;
      return out;
    }
    std::string operator()(const UnexpectedEndOfStream&) const {
      return "unexpected end of event stream";
    }
    std::string operator()(const NestingDepthLimit& e) const {
      return limit_text("nesting depth limit exceeded at ", e.pos, e.max);
    }
    std::string operator()(const AnchorCountLimit& e) const {
      return limit_text("anchor count limit exceeded at ", e.pos, e.max);
    }
    std::string operator()(const AliasExpansionLimit& e) const {
      return limit_text("alias expansion node limit exceeded at ", e.pos, e.max);
    }
    std::string operator()(const CircularAlias& e) const {
      return alias_text("circular alias reference at ", e.pos, e.name);
    }
    std::string operator()(const UndefinedAlias& e) const {
      return alias_text("undefined alias at ", e.pos, e.name);
    }
    // Position and value stay out of this text; a caller who wants them reads them from the error
    // itself.
    std::string operator()(const JsonSchemaNoMatch&) const {
      return "JSON schema: plain scalar does not match any type pattern";
    }
  };
  return std::visit(Visitor{}, kind);
}

} // namespace yaml_parser
