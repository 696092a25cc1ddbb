// Whether the parser's verdict on a text (accepted or refused) agrees with libyaml's, for the
// load and event-stream fuzz targets. libyaml is a YAML 1.1 reader with gaps of its own, so a
// disagreement counts as a finding only when none of the places below explains it, each one a
// place where YAML 1.2 makes this parser right (the production that says so is named):
//
// The parser accepts, libyaml refuses:
// - an empty implicit key (":" with no key before it): ns-l-block-map-implicit-entry and
//   ns-flow-pair-entry allow e-node as the key; libyaml never does.
// - content after "..." without "---": l-yaml-stream allows l-any-document after a
//   l-document-suffix; libyaml wants a document start marker. A stray "..." first is allowed too.
// - a tab as separation: after "?", ":" or "-" (s-separate-in-line), at the start of a line
//   inside a flow collection or as a line of white space only (s-flow-line-prefix, l-comment);
//   libyaml takes a tab for indentation there.
// - anchor and alias names beyond letters, digits, "-" and "_": ns-anchor-char is any ns-char but
//   the flow indicators.
// - a "#" or other URI character libyaml does not know inside a tag, or a "%" escape that is no
//   UTF-8 byte sequence: ns-tag-char is ns-uri-char but "!" and the flow indicators, and
//   ns-uri-char takes any "%" with two hexadecimal digits.
// - a root block scalar whose lines start in column 0: the root is at indentation -1, so
//   l-literal-content(n+m) detects m = 1.
// - "?" directly followed by a character other than a blank in a flow collection: ns-plain-first
//   lets "?" start a plain scalar there; libyaml always reads it as the key indicator (and so
//   accepts or refuses what follows differently).
// - a verbatim tag directly followed by a key's ":" ("!<x>: v"): ns-flow-yaml-node is
//   c-ns-properties then e-scalar.
// - a plain scalar that starts with ":" followed by a non-blank ("::x", "[:x]", "[*a :b]"):
//   ns-plain-first; libyaml takes the ":" for a value indicator.
// - ":" directly followed by a flow indicator in a flow collection ("{a:}", "[a:]"): ns-plain-char
//   takes ":" only before an ns-plain-safe character, so the scalar ends and the ":" is a value
//   indicator with an empty value (c-ns-flow-map-separate-value), also after a blank
//   ("{a :}"); libyaml refuses the ":".
// - "?" with nothing after it on its line (a comment at most) in a flow collection ("[ ? #c\n]"):
//   c-ns-flow-map-explicit-entry takes an empty key and value (e-node); libyaml then wants one
//   more closing bracket, so it refuses the text and takes one with an extra bracket (also
//   "[? ]"). Before "," the same ("[? ,,a]"): this parser reads an empty pair and then an empty
//   entry, which ns-s-flow-seq-entries does not allow; libyaml loads the text.
// - ":" directly followed by "?" inside a plain scalar in a flow collection ("{a:? c}"):
//   ns-plain-char takes ":" before any ns-plain-safe(c) character, and "?" is one; libyaml
//   refuses ":" before "?" in flow context as before the flow indicators.
// - a tag directly followed by a flow indicator that ends its entry ("{ !!s}"): ns-tag-char
//   excludes the flow indicators, so the tag ends there.
// - a flow collection over several lines whose keys libyaml reads as simple keys only
//   ("{ "a"\n  : b }", "{ multi\n line: v }"): ns-flow-map-implicit-entry spans lines in flow-in.
// - reserved or unknown directives, and %YAML versions above 1.2 with a warning: ns-directive
//   and ns-yaml-directive; libyaml knows only %YAML and %TAG.
// - DEL, a C1 control, U+FFFE or U+FFFF written inside a quoted scalar ("f: \"\uFFFF bz\"" with
//   the raw character): nb-double-char and nb-single-char take nb-json, which holds every
//   character from U+0020 on, and processors must allow all non-C0 characters inside quoted
//   scalars (YAML 1.2 section 5.1); libyaml wants c-printable everywhere. Outside quotes the
//   parser refuses them as libyaml does.
// - a byte-order mark first on a line before a document's content (after blank or comment
//   lines): l-yaml-stream repeats l-document-prefix, which begins with c-byte-order-mark;
//   libyaml counts the mark as a column, so the next key of a mapping after it seems less
//   indented than the first.
//
// The parser refuses, libyaml accepts:
// - a byte-order mark inside content: c-byte-order-mark stands only at the start of a stream or
//   of a document (l-document-prefix); everywhere else U+FEFF is no ns-char.
// - a verbatim tag that is neither local ("!") nor a URI: "verbatim tags must either begin with
//   '!' or be a valid URI" (YAML 1.2 section 6.9.1, c-verbatim-tag).
// - a shorthand tag whose suffix decodes to a character no URI holds ("!!%20"): the tag is a URI
//   (ns-uri-char), and the parser decodes the escapes before it checks.
// - a flow collection's line less indented than its block parent requires: s-flow-line-prefix(n)
//   starts with s-indent(n); libyaml reads flow lines at any indentation.
// - "-", "?" or ":" before a flow indicator in a flow collection ("[-]"): ns-plain-first needs an
//   ns-plain-safe(c) character after them, and the flow indicators are none in flow context.
// - a line break YAML 1.1 knew and 1.2 does not (U+0085, U+2028, U+2029): b-char is LF and CR.
// - the parser's limits (nesting depth, key, anchor and tag lengths, anchor counts, directives).
// - an escape that yields a bidirectional control character ("\u202E"): no production forbids
//   it; the parser refuses it by its own rule, as text that would show other than it reads.
// - a directive after a document that no "..." ended: l-directive-document follows
//   l-document-suffix or nothing.
// - "#" right after a token without a blank (after a quote as in `key: "value"# x`, a flow
//   indicator, a block scalar header, a %YAML version): c-nb-comment-text must follow
//   s-separate-in-line. Where a ": " follows on the line ("'a'#x: b"), the quoted text is
//   refused as a key with content after it, and after a key's ":" ("a: 'x'#y: z") as a block
//   mapping on the key's line.
// - a quoted scalar's or flow collection's line less indented than its block parent requires
//   (s-flow-line-prefix(n)), and a leading empty line of a block scalar indented more than its
//   content (l-empty(n,c) is s-indent(<=n) there).
// - a tag or anchor followed by content without a blank ("!!str!map", "&a[1]"): c-ns-properties
//   is followed by s-separate; ns-tag-char excludes "!" and the flow indicators, and a shorthand
//   tag needs at least one of them after its handle ("!!!").
// - a node on the line after a bare "-" level with the sequence: s-l+block-node(n) after the "-"
//   needs n+1 columns; libyaml reads it (a block scalar header) as the entry's node.
// - an anchor or alias whose name holds ":" or other characters libyaml stops at ("*a:" is the
//   alias "a:", "&k:" the anchor "k:"), read on differently from there (ns-anchor-char).
// - "---" or "..." at the start of a line inside a quoted scalar: c-forbidden ends the scalar.
// - a named tag handle no %TAG defined, where libyaml reads other handle characters.
// - a %TAG handle holding "_" (or another character beyond letters, digits and "-"):
//   c-named-tag-handle is "!" ns-word-char+ "!"; libyaml takes "_" too.
// - a block scalar header first on its line, level with (or left of) the mapping whose key it
//   would be the value of ("k:\n>\n", also after a "?" key's property line): s-l+block-scalar
//   needs s-separate(n+1), so the header stands at least one column right of the mapping, and
//   at the mapping's column it is no key either. libyaml takes it for the value.
// - a %TAG prefix that starts with a flow indicator ("%TAG !m! [x"): ns-global-tag-prefix starts
//   with an ns-tag-char, which excludes the flow indicators; libyaml takes any URI character.
//
// Beyond libyaml, the shared texts on which both libyaml and the npm `yaml` package disagree with
// the parser also hold: a lone CR, a line break of its own (b-carriage-return in b-break) that
// npm reads as content in places; two equal keys (often two empty ones), which npm refuses while
// YAML 1.2 lets a processor go on with a warning (the server's duplicate-key check gives it); an
// alias whose anchor is not defined, which the loader leaves unresolved (the server's alias check
// reports it); and a last line of only a tab without a line break, an l-comment ending at the
// end of the stream, which npm refuses.
//
// Either way: a text libyaml reads as UTF-16 (it starts with FE FF or FF FE, or a NUL in its
// first bytes).
#pragma once

#include <yaml.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace fuzz_checks {

/// libyaml's verdict: the whole event stream parses.
inline bool libyaml_accepts(std::string_view text) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser))
    return true; // no verdict: counts as agreement with anything
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  bool ok = true;
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      ok = false;
      break;
    }
    const bool end = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
    if (end)
      break;
  }
  yaml_parser_delete(&parser);
  return ok;
}

namespace detail {

inline bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_break(char c) { return c == '\n' || c == '\r'; }
inline bool is_flow_indicator(char c) {
  return c == '[' || c == ']' || c == '{' || c == '}' || c == ',';
}

// A ":" where a node starts: first on its line after blanks (or after "- ", "? ", a flow opener,
// a comma or a property): an empty key, or a plain scalar that starts with ":".
inline bool has_colon_at_node_start(std::string_view text) {
  const std::size_t bom = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (std::size_t i = bom; i < text.size(); ++i) {
    if (text[i] != ':')
      continue;
    std::size_t j = i;
    while (j > bom && is_blank(text[j - 1]))
      --j;
    if (j == bom || is_break(text[j - 1]) || text[j - 1] == '[' || text[j - 1] == '{' ||
        text[j - 1] == ',' || text[j - 1] == '?' || text[j - 1] == '-' || text[j - 1] == ':' ||
        text[j - 1] == '>' || text[j - 1] == '!') {
      return true;
    }
  }
  return false;
}

// A line that starts with "..." (the rest blank or a comment) followed by more than blank and
// comment lines.
inline bool has_content_after_document_end(std::string_view text) {
  std::size_t at = 0;
  // A byte order mark before the text's first line leaves that line starting after it.
  const std::size_t first_line = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while ((at = text.find("...", at)) != std::string_view::npos) {
    if (at == first_line || at == 0 || is_break(text[at - 1]))
      return true;
    at += 3;
  }
  return false;
}

// A ":" after a blank that starts a plain scalar (a non-blank follows it).
inline bool has_colon_plain_after_blank(std::string_view text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == ':' && is_blank(text[i - 1]) && !is_blank(text[i + 1]) &&
        !is_break(text[i + 1]) && !is_flow_indicator(text[i + 1])) {
      return true;
    }
  }
  return false;
}

inline bool has_tab_separation(std::string_view text) { return contains(text, "\t"); }

// A ":" right before ",", "]" or "}", in a text with a flow collection.
inline bool has_colon_before_flow_end(std::string_view text) {
  if (text.find_first_of("[{") == std::string_view::npos)
    return false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == ':' && (text[i + 1] == ',' || text[i + 1] == ']' || text[i + 1] == '}'))
      return true;
  }
  return false;
}

// A "?" followed by blanks and then "#", ",", "]", "}", a line break or the end, in a text with
// a flow collection.
inline bool has_flow_empty_explicit_key(std::string_view text) {
  if (text.find_first_of("[{") == std::string_view::npos)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '?')
      continue;
    std::size_t j = i + 1;
    while (j < text.size() && is_blank(text[j]))
      ++j;
    if (j == text.size() || text[j] == '#' || text[j] == ',' || text[j] == ']' || text[j] == '}' ||
        is_break(text[j]))
      return true;
  }
  return false;
}

// U+0085, U+2028 or U+2029: line breaks to libyaml, content to this parser.
inline bool has_old_line_break(std::string_view text) {
  return contains(text, "\xC2\x85") || contains(text, "\xE2\x80\xA8") ||
         contains(text, "\xE2\x80\xA9");
}

// ":?" in a text with a flow collection.
inline bool has_colon_question_mark_in_flow(std::string_view text) {
  return text.find_first_of("[{") != std::string_view::npos && contains(text, ":?");
}

// A "[" or "{" with a line break after it.
inline bool has_multiline_flow(std::string_view text) {
  const std::size_t open = text.find_first_of("[{");
  return open != std::string_view::npos &&
         text.find_first_of("\n\r", open) != std::string_view::npos;
}

// A "%" first on a line, also after the byte-order mark that may open the stream.
inline bool has_directive(std::string_view text) {
  const std::size_t bom = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (std::size_t i = bom; i < text.size(); ++i) {
    if (text[i] == '%' && (i == bom || is_break(text[i - 1])))
      return true;
  }
  return false;
}

// U+FEFF anywhere but at the very start.
inline bool has_inner_bom(std::string_view text) {
  return text.find("\xEF\xBB\xBF", 1) != std::string_view::npos;
}

inline bool is_plain_anchor_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// An "&" or "*" whose name holds a character libyaml's anchors do not.
inline bool has_wide_anchor_name(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&' && text[i] != '*')
      continue;
    const std::size_t start = i + 1;
    std::size_t j = start;
    while (j < text.size() && !is_blank(text[j]) && !is_break(text[j]) &&
           !is_flow_indicator(text[j]))
      ++j;
    for (std::size_t k = start; k < j; ++k) {
      if (!is_plain_anchor_char(text[k]))
        return true;
    }
  }
  return false;
}

inline bool has_wide_tag(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '!')
      continue;
    for (std::size_t j = i + 1; j < text.size() && !is_blank(text[j]) && !is_break(text[j]); ++j) {
      if (text[j] == '#' || text[j] == '%' || is_flow_indicator(text[j]) ||
          static_cast<unsigned char>(text[j]) >= 0x80)
        return true;
    }
  }
  return false;
}

inline bool has_block_scalar(std::string_view text) {
  return contains(text, "|") || contains(text, ">");
}

inline bool has_flow_question_mark(std::string_view text) {
  if (!contains(text, "[") && !contains(text, "{"))
    return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '?' && !is_blank(text[i + 1]) && !is_break(text[i + 1]))
      return true;
  }
  return false;
}

// U+FEFF right after a line break.
inline bool has_line_start_bom(std::string_view text) {
  return contains(text, "\n\xEF\xBB\xBF") || contains(text, "\r\xEF\xBB\xBF");
}

// DEL, a C1 control other than NEL, U+FFFE or U+FFFF after a quote earlier in the text: possibly
// inside a quoted scalar.
inline bool has_quoted_non_printable(std::string_view text) {
  const std::size_t quote = text.find_first_of("\"'");
  if (quote == std::string_view::npos)
    return false;
  for (std::size_t i = quote + 1; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x7F)
      return true;
    if (i + 1 < text.size() && b == 0xC2) {
      const auto c = static_cast<unsigned char>(text[i + 1]);
      if (c >= 0x80 && c <= 0x9F && c != 0x85)
        return true;
    }
    if (i + 2 < text.size() && b == 0xEF && text[i + 1] == '\xBF' &&
        (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      return true;
    }
  }
  return false;
}

// A line whose first character after blanks is a block scalar header indicator.
inline bool has_block_scalar_header_first_on_line(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '|' && text[i] != '>')
      continue;
    std::size_t j = i;
    while (j > 0 && is_blank(text[j - 1]))
      --j;
    if (j == 0 || is_break(text[j - 1]))
      return true;
  }
  return false;
}

// A "#" right after one of `before` (a closing quote: the scalar may span lines, so any quote
// counts; a closing bracket).
inline bool has_hash_right_after(std::string_view text, std::string_view before) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '#' && before.find(text[i - 1]) != std::string_view::npos)
      return true;
  }
  return false;
}

inline bool has_bom_at_start(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF"; }

// A "%TAG" directive line whose prefix (after the handle) starts with a flow indicator.
inline bool has_tag_prefix_starting_with_flow_indicator(std::string_view text) {
  std::size_t at = 0;
  while ((at = text.find("%TAG", at)) != std::string_view::npos) {
    const bool line_start =
        at == 0 || is_break(text[at - 1]) || (at == 3 && has_bom_at_start(text));
    std::size_t i = at + 4;
    at = i;
    if (!line_start)
      continue;
    while (i < text.size() && is_blank(text[i]))
      ++i;
    while (i < text.size() && !is_blank(text[i]) && !is_break(text[i]))
      ++i; // the handle
    while (i < text.size() && is_blank(text[i]))
      ++i;
    if (i < text.size() && is_flow_indicator(text[i]))
      return true;
  }
  return false;
}

inline bool reads_as_utf16(std::string_view text) {
  if (text.size() >= 2 &&
      ((text[0] == '\xFE' && text[1] == '\xFF') || (text[0] == '\xFF' && text[1] == '\xFE'))) {
    return true;
  }
  return text.size() >= 2 && (text[0] == '\0' || text[1] == '\0');
}

} // namespace detail

/// Whether a text the parser accepts and libyaml refuses falls under the list above.
inline bool known_when_accepted(std::string_view text) {
  using namespace detail;
  return reads_as_utf16(text) || has_colon_at_node_start(text) ||
         has_content_after_document_end(text) || has_tab_separation(text) ||
         has_wide_anchor_name(text) || has_wide_tag(text) || has_block_scalar(text) ||
         has_flow_question_mark(text) || contains(text, ">:") || has_multiline_flow(text) ||
         has_directive(text) || has_colon_plain_after_blank(text) ||
         has_quoted_non_printable(text) || has_colon_before_flow_end(text) ||
         has_line_start_bom(text) || has_colon_question_mark_in_flow(text) ||
         has_flow_empty_explicit_key(text) || has_old_line_break(text);
}

/// Whether a text the parser refuses with `message` and libyaml accepts falls under the list.
inline bool known_when_refused(std::string_view text, std::string_view message) {
  using namespace detail;
  static constexpr const char* reasons[] = {
      "U+FEFF",
      "verbatim tag must begin with",
      "verbatim tag URI contains character not allowed",
      "resolved tag contains character not allowed",
      "flow collection continuation line is not indented enough",
      "invalid character '-' inside flow collection",
      "invalid character '?' inside flow collection",
      "invalid character ':' inside flow collection",
      "invalid character '#' inside flow collection",
      "shorthand tag requires a non-empty suffix",
      "exceeds",
      "limit",
      "escape produces bidirectional control character",
      "directive count",
      "directive '%' is only valid before",
      "requires at least one space before '#'",
      "continuation line does not have enough indentation",
      "block scalar blank line has more indentation than the content",
      "must be separated from node content by whitespace",
      "%YAML",
      "is not allowed inside a quoted scalar",
      "undefined tag handle",
      "invalid content at block sequence indent level",
  };
  for (const char* reason : reasons) {
    if (contains(message, reason))
      return true;
  }
  if (contains(message, "expected mapping key") && has_block_scalar_header_first_on_line(text))
    return true;
  // libyaml starts a comment at a "#" right after a closing quote or bracket; read on, a ": "
  // later on the line makes a key of what stands before it ("'a'#x: b", "--- [a]#b:").
  if ((contains(message, "unexpected content after quoted scalar") ||
       contains(message, "block node cannot appear as inline value") ||
       contains(message, "invalid content after document-start marker")) &&
      has_hash_right_after(text, "'\"]}")) {
    return true;
  }
  // A directive line after a root node that no "..." ended (the listed directive after a
  // document): this parser reads it as more content of the open document, or as a "%" that may
  // not start a node where the root still waits for its content ("---\n!t\n%TAG ...").
  if ((contains(message, "unexpected content after document root node") ||
       contains(message, "expected mapping key") ||
       contains(message, "invalid character U+0025 in document")) &&
      has_directive(text)) {
    return true;
  }
  if (contains(message, "malformed %TAG handle") && contains(text, "_"))
    return true;
  if (contains(message, "tag prefix contains character not allowed") &&
      has_tag_prefix_starting_with_flow_indicator(text)) {
    return true;
  }
  if (has_wide_anchor_name(text) || has_flow_question_mark(text) ||
      has_flow_empty_explicit_key(text) || has_colon_plain_after_blank(text) ||
      has_wide_tag(text)) {
    return true;
  }
  return reads_as_utf16(text) || has_inner_bom(text) || has_old_line_break(text);
}

} // namespace fuzz_checks
