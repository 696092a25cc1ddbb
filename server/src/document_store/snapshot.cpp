/*
 * Builds the immutable snapshot of one text in a single pass: the text moves into a shared string
 * owned by the line index, and the parse and the comment scans then read that same string. The
 * object is mutable only inside `build`; callers receive it as const.
 */
#include "document_store/snapshot.hpp"

#include "comment_directives/modeline.hpp"

namespace document_store {

std::shared_ptr<const Snapshot> Snapshot::build(std::string uri,
                                                std::optional<std::int64_t> version,
                                                std::string text, yaml_parser::ColumnUnit unit) {
  // make_shared cannot reach the private constructor.
  std::shared_ptr<Snapshot> snapshot(new Snapshot());
  snapshot->uri_ = std::move(uri);
  snapshot->version_ = version;
  snapshot->line_index_ = std::make_shared<const yaml_parser::LineIndex>(
      std::make_shared<const std::string>(std::move(text)), unit);
  // `text` has been moved from by now, so the scans read the line index's copy, which the snapshot
  // keeps alive.
  const std::string_view source = snapshot->line_index_->source();

  snapshot->parse_ = parse_yaml(snapshot->line_index_);

  Modelines& modelines = snapshot->modelines_;
  modelines.schema_url = comment_directives::extract_schema_url(source);
  for (std::string_view entry : comment_directives::extract_custom_tags(source))
    modelines.custom_tags.emplace_back(entry);
  if (auto version_text = comment_directives::extract_yaml_version(source))
    modelines.yaml_version = std::string(*version_text);

  snapshot->suppression_ = comment_directives::build_suppression_map(source);
  return snapshot;
}

} // namespace document_store
