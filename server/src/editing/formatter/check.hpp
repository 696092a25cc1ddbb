// The formatter's guarantees as one function of the original text and a candidate for its
// replacement: the candidate must load, hold the same data, hold every comment of the original
// (no more, no fewer) and, for a whole formatted text, come back unchanged when formatted again.
// Whole-text formatting, range formatting and the tests all ask this one check, so a guarantee
// that is tested here is the guarantee that every edit gets.
#pragma once

#include "editing/formatter/format_options.hpp"
#include "editing/formatter/source_comments.hpp"

#include "yaml_parser/node.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace editing::formatter {

/// The first guarantee a candidate breaks, in the order they are checked.
enum class CheckFailure : std::uint8_t {
  None,           ///< the candidate keeps every guarantee asked for
  DoesNotLoad,    ///< the candidate is not valid YAML (or exceeds the loader's limits)
  DataDiffers,    ///< other documents, structure, values, tags, anchors or aliases
  ReadersDiffer,  ///< same data to this loader, but a common reader would read it otherwise
  CommentChanged, ///< a comment of the original is missing, or one was added
  NotIdempotent,  ///< formatting the candidate again changes it
};

/// Whether the candidate must also be its own formatted form: yes for a whole formatted text;
/// no for a text where only some lines were formatted (the rest is the user's layout).
enum class Stability : std::uint8_t { Required, NotRequired };

/// The original as already loaded: its text, the data the candidate must hold (the original's
/// documents, after duplicate-key removal when that was asked for) and the text's comments.
struct CheckedOriginal {
  std::string_view text;
  const std::vector<yaml_parser::Document>& documents;
  const std::vector<SourceComment>& comments;
  /// `text_read_alike(text, documents)`, worked out once by whoever builds this: a request checks
  /// many candidates against one original, and the answer is the original's alone.
  bool read_alike;
};

/// Whether common readers (YAML 1.1 and libyaml-family ones) read `text` as this loader does,
/// as far as the text itself decides it: no U+FEFF after its first byte (a byte-order mark to
/// some readers, content to others) and no raw U+0085, U+2028 or U+2029 but inside a quoted
/// scalar on one line (line breaks to YAML 1.1 readers), no anchor or alias name that libyaml
/// ends early, no anchor or tag that starts a line before an empty scalar, no document that is a
/// block scalar with content at the left margin, and nothing in a flow collection that libyaml
/// reads as indicators where this loader reads text: a plain key led by ":", a plain scalar led
/// by ":" after properties or as the value of an empty key, a plain "?" before properties, a
/// quoted scalar, a lone "-" or another indicator, and an empty-key entry after an empty "?"
/// entry. A text where they part is not laid out again: the check accepts only the text itself.
bool text_read_alike(std::string_view text, const std::vector<yaml_parser::Document>& documents);

/// The first guarantee `candidate` breaks as a replacement of `original`; `None` when it keeps
/// them all. `options` are the formatting options (the stability check formats with them).
CheckFailure check_candidate(const CheckedOriginal& original, std::string_view candidate,
                             const YamlFormatOptions& options,
                             Stability stability = Stability::Required);

/// The same for a candidate the caller holds in a shared string: it is loaded where it lies,
/// without a copy (the check keeps no reference to it once it returns).
CheckFailure check_candidate(const CheckedOriginal& original,
                             const std::shared_ptr<const std::string>& candidate,
                             const YamlFormatOptions& options,
                             Stability stability = Stability::Required);

/// Candidates of this size or more are checked one document at a time
/// (`check_candidate_by_document`): holding a second tree of a large text at once would take
/// about three times its size again.
inline constexpr std::size_t kCheckByDocumentFromBytes = std::size_t{256} << 10;

/// The verdict of `check_candidate`, reached one document at a time: the candidate is cut at
/// its "---" lines and each piece is loaded, compared, scanned for comments and laid out again
/// on its own, then freed. A piece ends with a "---" line of its own so that it lays out as it
/// would before the next document. Where the candidate cannot be cut (directives, "\r" breaks,
/// one document) or a piece fails, the whole candidate is checked at once, so the verdict is
/// always the whole check's. Memory: the largest document's tree, not the whole text's.
CheckFailure check_candidate_by_document(const CheckedOriginal& original,
                                         std::string_view candidate,
                                         const YamlFormatOptions& options,
                                         Stability stability = Stability::Required);

/// The same for an original given as text: it is loaded here (with duplicate keys removed when
/// the options ask for it). An original that does not load accepts only itself.
CheckFailure check_candidate(std::string_view original, std::string_view candidate,
                             const YamlFormatOptions& options,
                             Stability stability = Stability::Required);

} // namespace editing::formatter
