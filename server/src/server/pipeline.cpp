// One diagnostics run for one text: parse, the server's own checks, the schema step
// (schema_step.cpp), suppression, store, publish.
// Each step appends to one list, so the published order is the step order.
#include "server/backend.hpp"

#include <unordered_map>

#include "lint/anchors.hpp"
#include "lint/custom_tag.hpp"
#include "lint/custom_tags_validation.hpp"
#include "lint/duplicate_keys.hpp"
#include "lint/flow_style.hpp"
#include "lint/key_ordering.hpp"
#include "lint/suppression/suppression.hpp"
#include "lint/validation_settings.hpp"
#include "lint/yaml11_compat.hpp"
#include "lsp_types/diagnostic_text.hpp"
#include "parser/parse_yaml.hpp"
#include "schema/association/modeline.hpp"

namespace server {

namespace {

// Which lint checks run and how severe they are, from the `flowStyle` and `duplicateKeys` keys.
lint::settings::ValidationSettings validation_settings_of(const Settings& settings) {
  return lint::settings::ValidationSettings::from_texts(settings.flow_style,
                                                        settings.duplicate_keys);
}

} // namespace

std::uint64_t Backend::begin_run(const std::string& uri) {
  return run_sequence_.with([&](auto& map) { return ++map[uri]; }).value_or(0);
}

bool Backend::is_latest_run(const std::string& uri, std::uint64_t run) {
  return run_sequence_
      .with([&](auto& map) {
        auto it = map.find(uri);
        return it != map.end() && it->second == run;
      })
      .value_or(true);
}

std::string Backend::publish_params(const std::string& uri,
                                    const std::vector<lsp_types::Diagnostic>& diagnostics) {
  // Never a "version": the diagnostics belong to whatever text the editor has. Written as text
  // directly: an edit can publish thousands of diagnostics.
  std::string params = "{\"diagnostics\":";
  params += lsp_types::diagnostics_json_text(diagnostics);
  params += ",\"uri\":";
  lsp_types::append_json_string(params, uri);
  params += '}';
  return params;
}

void Backend::publish(const std::string& uri,
                      const std::vector<lsp_types::Diagnostic>& diagnostics) {
  client_.send_notification_text("textDocument/publishDiagnostics",
                                 publish_params(uri, diagnostics));
}

asio::awaitable<void> Backend::parse_and_publish(std::string uri, std::string text,
                                                 document_store::SharedParse parse) {
  const auto run = begin_run(uri);

  if (!get_validate()) {
    if (!is_latest_run(uri, run))
      co_return;
    published_diagnostics_.run(
        [&](auto& map) { map.insert_or_assign(uri, std::vector<lsp_types::Diagnostic>{}); });
    publish(uri, {});
    co_return;
  }

  if (!parse)
    parse = document_store::parse_shared(text);
  std::vector<lsp_types::Diagnostic> diagnostics = parse->diagnostics;
  const auto& documents = parse->documents;
  auto append = [&](std::vector<lsp_types::Diagnostic> more) {
    diagnostics.insert(diagnostics.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
  };
  namespace validators = lint;

  append(validators::anchors::validate_unused_anchors(documents));

  auto checks = settings_.with([](Settings& s) { return validation_settings_of(s); })
                    .value_or(lint::settings::ValidationSettings{});
  if (checks.flow_style_enabled)
    for (const auto& doc : documents)
      validators::flow_style::collect_flow_style_diagnostics(
          doc.root, diagnostics, checks.flow_style_severity, 0, doc.line_index());
  if (checks.duplicate_keys_enabled)
    for (const auto& doc : documents)
      validators::duplicate_keys::check_node_for_duplicate_keys(
          doc.root, diagnostics, checks.duplicate_keys_severity, 0, doc.line_index());
  if (get_key_ordering())
    for (const auto& doc : documents)
      validators::key_ordering::check_yaml_ordering(doc.root, diagnostics, 0, doc.line_index());

  // Custom tags: the settings' entries, then the document's "$tags=" comment; a later entry for
  // the same tag replaces an earlier one.
  std::unordered_map<std::string, validators::custom_tag::CustomTag> tag_table;
  auto add_tag = [&](std::string_view entry) {
    auto tag = validators::custom_tag::parse_custom_tag(entry);
    auto key = tag.tag;
    tag_table.insert_or_assign(std::move(key), std::move(tag));
  };
  for (const auto& entry : get_custom_tags())
    add_tag(entry);
  for (auto entry : schema::association::extract_custom_tags(text))
    add_tag(entry);
  std::vector<validators::custom_tag::CustomTag> tags;
  tags.reserve(tag_table.size());
  for (auto& [_, tag] : tag_table)
    tags.push_back(std::move(tag));
  append(validators::custom_tags_validation::validate_custom_tags(documents, tags));

  const auto version = get_yaml_version(text);
  if (version == YamlVersion::V1_2)
    for (const auto& doc : documents)
      validators::yaml11_compat::collect_yaml11_diagnostics(doc.root, diagnostics, 0,
                                                            doc.line_index());

  // The schema step runs also for a text that failed to load: its "$schema=" comment still sets
  // or removes the association, and the schema is still fetched, with nothing to validate.
  auto schema_step = run_schema_validation(uri, text, documents, diagnostics, version);
  co_await std::move(schema_step);

  auto suppression = lint::suppression::build_suppression_map(text);
  std::erase_if(diagnostics, [&](const lsp_types::Diagnostic& d) {
    return suppression.is_suppressed(d.range.start.line, d.code_text());
  });

  if (!is_latest_run(uri, run))
    co_return;
  // The message is written before the list moves into the store: no copy of the list is made.
  auto message = publish_params(uri, diagnostics);
  published_diagnostics_.run([&](auto& map) { map.insert_or_assign(uri, std::move(diagnostics)); });
  client_.send_notification_text("textDocument/publishDiagnostics", std::move(message));
}

} // namespace server
