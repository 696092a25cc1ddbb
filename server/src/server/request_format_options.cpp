/*
 * Merges three sources into one options record: the user's settings, the EditorConfig values found
 * through the document's URI, and the request's tab size.
 */
#include "server/request_format_options.hpp"

#include "editing/editor_config/editor_config.hpp"

namespace server {

editing::formatter::YamlFormatOptions
request_format_options(const Settings& settings, const document_store::Snapshot& snapshot,
                       std::uint64_t tab_size) {
  // Stays empty when EditorConfig is not respected, so each `value_or` below falls through to its
  // default.
  editing::editor_config::EditorConfigSettings editor_config;
  if (settings.effective_format_respect_editorconfig())
    editor_config = editing::editor_config::resolve(snapshot.uri());

  editing::formatter::YamlFormatOptions options;
  // The setting wins: 120 there beats a `max_line_length` of 100, which counts only when the
  // setting is unset.
  options.print_width = static_cast<std::size_t>(
      settings.format_print_width.value_or(editor_config.max_line_length.value_or(80)));
  // The width the formatter uses whatever it is given, so every reader of the record agrees.
  options.indent_width = tab_size > 16 ? 16 : static_cast<std::size_t>(tab_size);
  // Reads the `indent_width` stored just above, so the capped value must be set first: 40 arrives
  // as 16.
  options.indent_width = editing::formatter::effective_indent(options);
  options.line_ending = editor_config.end_of_line.value_or(editing::LineEnding::Lf);
  options.single_quote = settings.effective_format_single_quote();
  options.preserve_quotes = settings.effective_format_preserve_quotes();
  options.bracket_spacing = settings.effective_format_bracket_spacing();
  // The same call the diagnostics run makes, so linting and formatting agree on the version.
  options.yaml_version = yaml_version_for(snapshot.modelines().yaml_version, settings);
  options.enforce_block_style = settings.effective_format_enforce_block_style();
  options.remove_duplicate_keys = settings.effective_format_remove_duplicate_keys();
  options.indent_sequences = settings.effective_format_indent_sequences();
  // Only an absent value becomes true; an explicit false is kept.
  options.insert_final_newline = editor_config.insert_final_newline.value_or(true);
  return options;
}

} // namespace server
