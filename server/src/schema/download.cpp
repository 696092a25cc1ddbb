#include "schema/download.hpp"

#include "schema/compile.hpp"
#include "schema/limits.hpp"
#include "schema/remote_documents.hpp"
#include "schema/url_policy.hpp"
#include "json/parse.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace schema {

namespace {

SchemaError error(SchemaError::Kind kind, std::string detail = {}) {
  return SchemaError{kind, std::move(detail)};
}

// The header as text only when every byte is visible ASCII or a tab; a missing header and one
// holding any other byte both read as "", which no accepted content type matches.
std::string_view content_type_text(const http::ResponseHead& head) {
  if (!head.content_type) {
    return {};
  }
  for (const char c : *head.content_type) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 32 || byte > 126)) {
      return {};
    }
  }
  return *head.content_type;
}

// Nothing when the answer may be read on; else why not. Decided on the head alone, so a 404 or
// an HTML page is refused for what it is even when its body was too large or cut short.
std::optional<SchemaError> judge_head(const http::ResponseHead& head) {
  if (http::is_error_status(head.status)) {
    return error(SchemaError::Kind::FetchFailed, http::describe_status(head.status));
  }
  // Case-sensitive, anywhere in the value: "application/json; charset=utf-8" and
  // "application/schema+json" pass, "Application/JSON" does not. Raw-file hosts serve schemas
  // as "text/plain; charset=utf-8"; such a body must still parse as JSON.
  const std::string_view type = content_type_text(head);
  if (type.find("application/json") == std::string_view::npos &&
      type.find("application/schema") == std::string_view::npos &&
      type.find("text/plain") == std::string_view::npos) {
    return error(SchemaError::Kind::UnexpectedContentType, sanitize_content_type(type));
  }
  return std::nullopt;
}

// The body of a failed transfer decides only after its head has had its say.
SchemaError from_failure(const http::Failure& failure) {
  if (failure.head) {
    if (std::optional<SchemaError> refused = judge_head(*failure.head)) {
      return std::move(*refused);
    }
  }
  if (failure.kind == http::Failure::Kind::TooLarge) {
    return error(SchemaError::Kind::SizeLimitExceeded);
  }
  return error(SchemaError::Kind::FetchFailed, failure.message);
}

} // namespace

http::Agent build_agent(std::optional<std::string> proxy) {
  http::Agent agent;
  agent.proxy = std::move(proxy);
  agent.environment = http::process_environment();
  agent.total_timeout = http::limits::total_timeout;
  agent.connect_timeout = http::limits::connect_timeout;
  agent.max_body_bytes = limits::max_body_bytes;
  agent.refuse_local_peers = true;
  return agent;
}

FetchResult fetch_schema_raw(std::string_view url, const std::optional<std::string>& proxy,
                             ParseContext* context) {
  return fetch_schema_raw_with(url, build_agent(proxy), context);
}

namespace {

// Steps up to the parsed document: policy, GET, head, size, JSON, nesting.
yaml_parser::Expected<JsonPtr, SchemaError> fetch_document(std::string_view url,
                                                           const http::Agent& agent) {
  // Only tested: the request goes to the text the caller passed, which both callers have
  // normalized already.
  if (auto checked = validate_and_normalize_url(url); !checked) {
    return std::move(checked).error();
  }

  http::Result fetched = http::get(url, agent);
  if (!fetched) {
    return from_failure(fetched.error());
  }
  http::Response& response = *fetched;
  if (std::optional<SchemaError> refused = judge_head(response.head)) {
    return std::move(*refused);
  }
  // The agent's cap normally ends such a transfer early; this holds for any agent.
  if (response.body.size() > limits::max_body_bytes) {
    return error(SchemaError::Kind::SizeLimitExceeded);
  }

  json::ParseResult parsed = json::parse(response.body);
  if (!parsed) {
    return error(SchemaError::Kind::ParseFailed, parsed.error().message);
  }
  // The body is no longer needed; give its memory back before going on.
  std::string().swap(response.body);
  auto document = std::make_shared<const json::Value>(std::move(*parsed));
  if (std::optional<SchemaError> too_deep = check_json_depth(*document, 0)) {
    return std::move(*too_deep);
  }
  return JsonPtr(std::move(document));
}

} // namespace

FetchResult fetch_schema_raw_with(std::string_view url, const http::Agent& agent,
                                  ParseContext* context) {
  auto fetched = fetch_document(url, agent);
  if (!fetched) {
    return yaml_parser::unexpected(std::move(fetched).error());
  }
  JsonPtr document = std::move(*fetched);

  // Without a context there is no base either: relative references cannot be joined, and
  // nothing further is downloaded.
  if (context == nullptr) {
    SchemaPtr compiled = parse_schema_with_root(*document, *document, std::nullopt, nullptr, 0);
    if (compiled == nullptr) {
      return error(SchemaError::Kind::ParseFailed, "not a JSON Schema");
    }
    return CachedSchema{std::move(document), std::move(compiled)};
  }

  // First every document the references reach is read (the document itself counts as read, so
  // a reference to its own URL downloads nothing); then everything compiles with no network.
  context->documents.try_emplace(std::string(url), document);
  const std::vector<std::string> downloaded = collect_remote_documents(
      document, url, *context, [&agent](const std::string& key) -> JsonPtr {
        auto got = fetch_document(key, agent);
        return got ? std::move(*got) : nullptr;
      });
  SchemaPtr compiled = parse_schema_with_root(*document, *document, url, context, 0);
  if (compiled == nullptr) {
    return error(SchemaError::Kind::ParseFailed, "not a JSON Schema");
  }
  // Each document downloaded for a reference is cached with its own compile, for a later load
  // that uses it as a document schema; its references resolve among this load's documents.
  for (const std::string& key : downloaded) {
    const JsonPtr& raw = context->documents.at(key);
    if (SchemaPtr schema = parse_schema_with_root(*raw, *raw, key, context, 0)) {
      context->cache.insert(key, raw, std::move(schema));
    }
  }
  return CachedSchema{std::move(document), std::move(compiled)};
}

std::optional<SchemaError> check_json_depth(const json::Value& value, std::uint64_t depth) {
  // Recursion stops 51 levels below wherever it started, so the stack stays small.
  if (depth > limits::max_json_depth) {
    return error(SchemaError::Kind::DepthLimitExceeded);
  }
  if (value.is_structured()) {
    for (const json::Value& child : value) {
      if (child.is_structured() || depth + 1 > limits::max_json_depth) {
        if (std::optional<SchemaError> failed = check_json_depth(child, depth + 1)) {
          return failed;
        }
      }
    }
  }
  return std::nullopt;
}

std::string sanitize_content_type(std::string_view text) {
  std::string kept;
  kept.reserve(text.size() < limits::max_content_type_chars ? text.size()
                                                            : limits::max_content_type_chars);
  for (const char c : text) {
    if (kept.size() == limits::max_content_type_chars) {
      break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) {
      kept.push_back(c);
    }
  }
  return kept;
}

} // namespace schema
