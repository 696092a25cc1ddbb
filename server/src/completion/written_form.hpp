// How an item writes a key or a value into the document: plain where the plain text reads back
// as the same text wherever an item may land (block or flow, key or value), else double-quoted
// with escapes, so that an accepted item never changes the structure around it and never spans
// lines.
#pragma once

#include <string>
#include <string_view>

namespace completion::written_form {

/// `text` as the scalar an item inserts. `as_string`: the text must read back as a string, so a
/// plain form that would resolve to null, a boolean or a number is quoted; otherwise such a plain
/// form is kept (a number or a boolean offered as itself). Never empty, never more than one line.
/// O(text size).
std::string scalar(std::string_view text, bool as_string);

/// Whether `text` written plain reads back as the same text in block and in flow context, as a
/// key and as a value (its resolved type aside). O(text size).
bool plain_is_safe(std::string_view text);

/// `text` between double quotes; line breaks, quotes, backslashes and characters a YAML text may
/// not hold as they are written as escapes. Ill-formed UTF-8 is written as U+FFFD.
std::string double_quoted(std::string_view text);

} // namespace completion::written_form
