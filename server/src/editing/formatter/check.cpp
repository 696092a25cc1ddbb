#include "editing/formatter/check.hpp"

#include "editing/formatter/render.hpp"
#include "editing/formatter/same_data.hpp"

#include "yaml_parser/loader.hpp"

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

} // namespace

CheckFailure check_candidate(const CheckedOriginal& original, std::string_view candidate,
                             const YamlFormatOptions& options, Stability stability) {
  return check_loaded(original, candidate, yaml_parser::loader::load(candidate), options,
                      stability);
}

CheckFailure check_candidate(const CheckedOriginal& original,
                             const std::shared_ptr<const std::string>& candidate,
                             const YamlFormatOptions& options, Stability stability) {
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
