// How one scalar's text is written: whether it can stand plain where it goes (decided by what
// the loader would read back: the same plain text, resolving to a string), whether a quoted
// string may lose its quotes (decided by every common reader, not only ours), the double-quoted
// escapes, and the single-quoted form.
#pragma once

#include "editing/formatter/format_options.hpp"

#include "yaml_parser/node.hpp"

#include <string>
#include <string_view>

namespace editing::formatter::scalar_render {

/// Where a scalar is written: block or flow context, as a mapping key or not.
struct Place {
  bool flow = false;
  bool key = false;
};

/// The value holds a character that only a double-quoted scalar can write: a control character
/// (tab and line breaks included), DEL, a C1 control, U+2028, U+2029, U+FEFF, U+FFFE, U+FFFF,
/// a backslash or a byte that is no valid UTF-8.
bool needs_escapes(std::string_view value);

/// Written plain at `place`, the text reads back as this same plain scalar (it does not start
/// with an indicator or a document marker, holds no ": " or " #", does not end in ":", holds no
/// flow indicator in flow context, and an implicit key stays within 1024 bytes).
bool plain_scans_back(std::string_view value, Place place);

/// An untagged plain scalar with this text resolves to a string under `version` (YAML 1.1 also
/// reads y/n, on/off, "1_000", "0b1", "1:30", dates and "<<" as other types).
bool resolves_to_string(std::string_view value, YamlVersion version);

/// A quoted string may be written plain at `place`: the plain text scans back as this scalar
/// (`plain_scans_back`) and every common reader reads it as this same string, whatever version
/// the file is meant for. So it is no YAML 1.2 core or YAML 1.1 non-string (booleans such as
/// "no" and "on", "0755", "1_000", "22:22", ".5", "2018-12-28", "<<", "=": the readers the lint
/// uses), not `number_like`, does not start with an indicator character, which libyaml-family
/// readers refuse or read otherwise even where YAML 1.2 allows it as plain (":9001", "-x",
/// "?q", "<x"), and in a flow collection is `plain_in_flow_alike`. The one rule of when quotes
/// may go: the renderer asks it, and the formatter's check refuses any candidate that breaks it.
bool quotes_may_go(std::string_view value, Place place);

/// The half of `quotes_may_go` that does not depend on the place: every common reader reads
/// the plain text as this same string.
bool readers_agree_on_plain(std::string_view value);

/// Made of the characters of numbers (digits, signs, ".", "_", the letters of the 0b/0o/0x
/// forms and exponents) and starting like a number: a reader whose int or float patterns allow
/// "_" anywhere ("._", "+_", "+_00", "_1") takes or refuses it as a number, and one version's
/// pattern or another's may take what looks like a version or a list of digits. Such a string
/// keeps its quotes.
bool number_like(std::string_view value);

/// Written plain inside a flow collection, libyaml-family readers read the text as this one
/// plain scalar: it holds no "?" (older readers end a plain scalar there) and no ":" before a
/// character they take for an indicator in flow (",", "?", "[", "]", "{", "}"), which they
/// refuse.
bool plain_in_flow_alike(std::string_view value);

/// A plain scalar with this text inside a flow collection is read by libyaml-family readers as
/// an indicator and what follows ("?x" as the key x, ":x" as a value x with an empty key), while
/// YAML 1.2 reads one plain scalar: the readers agree on it only where it stands, so it never
/// leaves its flow collection.
bool plain_read_otherwise_outside_flow(std::string_view value);

/// Whether `text` may hold a plain scalar that starts with ":": a ":" before a character that is
/// no blank, at a line's start or after a blank, an opening bracket, "," or "?". A fast filter,
/// O(length of the text); most texts hold none.
bool may_start_plain_with_colon(std::string_view text);

/// A flow collection whose own keys, values or items include a plain scalar that
/// `plain_read_otherwise_outside_flow`: it keeps its flow layout, where every reader reads it as
/// it did, even where block style is asked for.
bool holds_flow_only_plain(const yaml_parser::Node& collection);

/// The text holds DEL, a C1 control other than U+0085, U+FFFE or U+FFFF written raw: characters
/// outside YAML's printable set, which libyaml-family readers refuse wherever they stand.
bool holds_raw_unprintable(std::string_view text);

/// The value in double quotes with escapes (DEL, C1 controls, U+FFFE and U+FFFF included: no
/// common reader takes them raw).
std::string double_quoted(std::string_view value);

/// U+0085, U+2028 and U+2029 written raw: YAML 1.1 readers take them for line breaks, YAML 1.2
/// ones for content, so a text that holds one raw is read differently by different readers.
bool holds_raw_unicode_break(std::string_view text);
/// The value in single quotes, apostrophes doubled (only for values without escapes).
std::string single_quoted(std::string_view value);

} // namespace editing::formatter::scalar_render
