// Two small helpers of the mapping and sequence keywords: `Reporter` appends Errors and
// Warnings about one collection, building the collection's path text once and only when the
// first diagnostic needs it; `ChildPath` is one reusable copy of a path with a last segment that
// changes per child, so validating n children copies the parent's segments once, not n times.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "schema_validation/support/walk_support.hpp"
#include "schema_validation/walk/walk.hpp"

namespace schema_validation::detail {

/// Appends diagnostics about one collection to `context`. Holds references: it must not
/// outlive the path or the context it was made with.
class Reporter {
public:
  Reporter(const Path& path, ValidationContext& context) : path_(path), context_(context) {}

  /// The path text of the collection itself ("<root>" for the empty path), formatted once.
  const std::string& path_text() {
    if (!path_text_)
      path_text_ = support::format_path(path_);
    return *path_text_;
  }
  void error(yaml_parser::Span span, std::string code, std::string message) {
    add(span, lsp_types::DiagnosticSeverity::Error, std::move(code), std::move(message));
  }
  void warning(yaml_parser::Span span, std::string code, std::string message) {
    add(span, lsp_types::DiagnosticSeverity::Warning, std::move(code), std::move(message));
  }

private:
  void add(yaml_parser::Span span, lsp_types::DiagnosticSeverity severity, std::string code,
           std::string message) {
    lsp_types::add_diagnostic(
        context_.diagnostics,
        support::make_diagnostic(support::span_range(context_.line_index, span), severity,
                                 std::move(code), std::move(message)));
  }

  const Path& path_;
  ValidationContext& context_;
  std::optional<std::string> path_text_;
};

/// The path of a collection's children: the parent's segments plus one last segment. The copy
/// of the parent is made on the first `with`, never when no child is validated.
class ChildPath {
public:
  explicit ChildPath(const Path& parent) : parent_(parent) {}

  /// The child path ending in `segment`; valid until the next call.
  const Path& with(std::string_view segment) {
    if (!built_) {
      path_.reserve(parent_.size() + 1);
      path_ = parent_;
      path_.emplace_back();
      built_ = true;
    }
    path_.back().assign(segment);
    return path_;
  }

private:
  const Path& parent_;
  Path path_;
  bool built_ = false;
};

} // namespace schema_validation::detail
