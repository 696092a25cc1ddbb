// `Snapshot`: everything the server derives from one text of one document, made once per edit
// and never changed after: the text (held once, shared with its line index), the line index that
// converts positions in the unit the client counts, the parsed documents or the syntax
// diagnostic, the modeline comments and the suppression comments. The store, the diagnostics run
// and every request handler hold it as `SharedSnapshot`; handing it on copies a pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comment_directives/suppression.hpp"
#include "document_store/parse_yaml.hpp"
#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace document_store {

/// The "# yaml-language-server:" comments of the first ten lines, read once.
struct Modelines {
  /// "$schema=": the URL as written ("none" switches schemas off).
  std::optional<std::string> schema_url;
  /// "$tags=": the custom-tag entries, in text order.
  std::vector<std::string> custom_tags;
  /// "$yamlVersion=": the version as written.
  std::optional<std::string> yaml_version;
};

class Snapshot {
public:
  /// Parses `text` (moved in: the snapshot's is the only copy) for document `uri` at editor
  /// `version` (absent when the client sent none), with columns counted in `unit`. O(text).
  static std::shared_ptr<const Snapshot>
  build(std::string uri, std::optional<std::int64_t> version, std::string text,
        yaml_parser::ColumnUnit unit = yaml_parser::ColumnUnit::ScalarValues);

  const std::string& uri() const { return uri_; }
  std::optional<std::int64_t> version() const { return version_; }
  std::string_view text() const { return line_index_->source(); }
  /// The one converter between byte offsets and editor positions for this text.
  const yaml_parser::LineIndex& line_index() const { return *line_index_; }

  /// The loaded documents: empty when the text failed to load or holds none.
  const std::vector<yaml_parser::Document>& documents() const { return parse_.documents; }
  /// Whether the text loaded (with or without documents).
  bool loaded() const { return parse_.diagnostics.empty(); }
  /// The syntax diagnostic of a text that failed to load; empty otherwise.
  const std::vector<lsp_types::Diagnostic>& syntax_diagnostics() const {
    return parse_.diagnostics;
  }

  const Modelines& modelines() const { return modelines_; }
  const comment_directives::SuppressionMap& suppression() const { return suppression_; }

private:
  Snapshot() = default;

  std::string uri_;
  std::optional<std::int64_t> version_;
  std::shared_ptr<const yaml_parser::LineIndex> line_index_;
  ParseResult parse_;
  Modelines modelines_;
  comment_directives::SuppressionMap suppression_;
};

/// How every holder keeps a snapshot: read-only and shared.
using SharedSnapshot = std::shared_ptr<const Snapshot>;

} // namespace document_store
