#include "editing/formatter/check.hpp"

#include "editing/formatter/render.hpp"
#include "editing/formatter/same_data.hpp"

#include "yaml_parser/loader.hpp"

#include <algorithm>
#include <cstring>

namespace editing::formatter {

namespace {

CheckFailure check_loaded(const CheckedOriginal& original, std::string_view candidate,
                          const yaml_parser::LoadResult& reloaded, const YamlFormatOptions& options,
                          Stability stability) {
  if (!reloaded)
    return CheckFailure::DoesNotLoad;
  if (!same_data(original.documents, *reloaded))
    return CheckFailure::DataDiffers;
  const auto comments = scan_comments(candidate, *reloaded);
  if (comment_multiset(original.text, original.comments) != comment_multiset(candidate, comments))
    return CheckFailure::CommentChanged;
  if (stability == Stability::NotRequired)
    return CheckFailure::None;
  // A text without documents is its own formatted form when it is empty, or when it holds
  // comments (the formatter gives such a text back as it is).
  if (reloaded->empty())
    return candidate.empty() || !comments.empty() ? CheckFailure::None
                                                  : CheckFailure::NotIdempotent;
  if (!renders_as(candidate, *reloaded, comments, options, candidate))
    return CheckFailure::NotIdempotent;
  return CheckFailure::None;
}

CheckFailure check_whole(const CheckedOriginal& original, std::string_view candidate,
                         const YamlFormatOptions& options, Stability stability) {
  return check_loaded(original, candidate, yaml_parser::loader::load(candidate), options,
                      stability);
}

/// The offsets of the candidate's "---" lines, where it can be cut into pieces that each load
/// and lay out as they do within the whole: no such line can be inside a node. Empty when the
/// text must be checked whole: directives (they reach across the "---" that follows them) and
/// "\r" breaks (a line break of the pieces' own is "\n"). O(length of the text).
std::vector<std::uint32_t> document_cuts(std::string_view text) {
  std::vector<std::uint32_t> cuts;
  if (std::memchr(text.data(), '\r', text.size()) != nullptr)
    return {};
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '%')
      return {};
    if (is_marker_line(text, at, "---"))
      cuts.push_back(static_cast<std::uint32_t>(at));
    const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
    if (nl == nullptr)
      break;
    at = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
  }
  return cuts;
}

/// Whether every piece keeps every guarantee; false at the first doubt (the caller then asks
/// the whole check, which alone gives the verdict of a failure).
bool pieces_pass(const CheckedOriginal& original, std::string_view candidate,
                 const std::vector<std::uint32_t>& cuts, const YamlFormatOptions& options,
                 Stability stability) {
  // A piece before the last is followed by a document: its own final line break is always
  // there, whatever the options say of the text's.
  YamlFormatOptions inner = options;
  inner.insert_final_newline = true;
  // The next document's "---" after a piece: the layout before a document differs from the
  // layout at the end of the text (a blank line before it is kept, not dropped).
  constexpr std::string_view kNextDocument = "---\n";
  std::vector<std::string_view> comments;
  std::size_t next_document = 0;
  std::string piece;
  for (std::size_t k = 0; k <= cuts.size(); ++k) {
    const std::size_t begin = k == 0 ? 0 : cuts[k - 1];
    const std::size_t end = k == cuts.size() ? candidate.size() : cuts[k];
    if (end == begin)
      continue;
    const bool last = end == candidate.size();
    const std::string_view slice = candidate.substr(begin, end - begin);
    piece.assign(slice);
    if (!last)
      piece += kNextDocument;
    const auto loaded = yaml_parser::loader::load(piece);
    if (!loaded || (!last && loaded->empty()))
      return false;
    const std::size_t count = loaded->size() - (last ? 0 : 1);
    if (count > original.documents.size() - next_document)
      return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!same_data(original.documents[next_document + i].root, (*loaded)[i].root))
        return false;
    next_document += count;
    const auto found = scan_comments(piece, *loaded);
    // The piece's bytes are the slice's (the added "---" line holds no comment), so the texts
    // are read from the candidate itself and outlive the piece.
    for (const auto& c : found) {
      if (c.end > slice.size())
        return false;
      comments.push_back(slice.substr(c.start, c.end - c.start));
    }
    if (stability == Stability::Required &&
        !renders_as(piece, *loaded, found, last ? options : inner, piece))
      return false;
  }
  if (next_document != original.documents.size())
    return false;
  std::sort(comments.begin(), comments.end());
  return comments == comment_multiset(original.text, original.comments);
}

} // namespace

CheckFailure check_candidate_by_document(const CheckedOriginal& original,
                                         std::string_view candidate,
                                         const YamlFormatOptions& options, Stability stability) {
  const auto cuts = document_cuts(candidate);
  // A piece that fails is not the verdict: the whole check confirms the failure and names it.
  if (cuts.empty() || (cuts.size() == 1 && cuts.front() == 0) ||
      !pieces_pass(original, candidate, cuts, options, stability))
    return check_whole(original, candidate, options, stability);
  return CheckFailure::None;
}

CheckFailure check_candidate(const CheckedOriginal& original, std::string_view candidate,
                             const YamlFormatOptions& options, Stability stability) {
  if (candidate.size() >= kCheckByDocumentFromBytes)
    return check_candidate_by_document(original, candidate, options, stability);
  return check_whole(original, candidate, options, stability);
}

CheckFailure check_candidate(const CheckedOriginal& original,
                             const std::shared_ptr<const std::string>& candidate,
                             const YamlFormatOptions& options, Stability stability) {
  if (candidate->size() >= kCheckByDocumentFromBytes)
    return check_candidate_by_document(original, *candidate, options, stability);
  return check_loaded(
      original, *candidate,
      yaml_parser::Loader{}.load(std::make_shared<const yaml_parser::LineIndex>(candidate)),
      options, stability);
}

CheckFailure check_candidate(std::string_view original, std::string_view candidate,
                             const YamlFormatOptions& options, Stability stability) {
  auto loaded = yaml_parser::loader::load(original);
  if (!loaded)
    return candidate == original ? CheckFailure::None : CheckFailure::DoesNotLoad;
  const auto comments = scan_comments(original, *loaded);
  if (options.remove_duplicate_keys)
    for (auto& d : *loaded)
      remove_duplicate_keys(d.root);
  return check_candidate(CheckedOriginal{original, *loaded, comments}, candidate, options,
                         stability);
}

} // namespace editing::formatter
