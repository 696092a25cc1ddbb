// Downloading one schema document under its guards: URL policy, one GET without redirects,
// content type, decoded-size cap, JSON parse, nesting limit, compilation. Blocking (up to 15 s
// per request): callers run it on the blocking pool, never on the protocol thread.
#pragma once

#include "http/client.hpp"
#include "schema/cache.hpp"
#include "schema/error.hpp"
#include "yaml_parser/expected.hpp"
#include "json/value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace schema {

/// The downloaded document and its compiled schema, or why there is none.
using FetchResult = yaml_parser::Expected<CachedSchema, SchemaError>;

/// The HTTP settings of every schema and catalog download: 15 s overall, 5 s to connect, no
/// redirects, decompression, the body cap of 5,242,880 decoded bytes, and `proxy` when it is a
/// usable proxy address (else the proxy environment variables decide). A new one per download.
http::Agent build_agent(std::optional<std::string> proxy);

/// Downloads and compiles the schema at `url` (a normalized URL; the policy is applied again and
/// the request goes to `url` as given). With a `context`, in two phases: first the documents
/// its references reach are downloaded into `context->documents` (`collect_remote_documents`:
/// at most 20 per load, each URL tried once, under the same guards), then the schema compiles
/// with `url` as its base against those documents, with no network; each document downloaded
/// is also compiled and put into `context->cache`. Without a context, references to other
/// documents stay unresolved and nothing more is downloaded.
FetchResult fetch_schema_raw(std::string_view url, const std::optional<std::string>& proxy,
                             ParseContext* context);

/// As `fetch_schema_raw`, with the HTTP settings given (tests shorten the time-outs).
FetchResult fetch_schema_raw_with(std::string_view url, const http::Agent& agent,
                                  ParseContext* context);

/// Nothing when no value of `value` lies more than 50 levels below the root (`depth` is the
/// level of `value` itself: 0 for a document's root); else `SchemaError::Kind::DepthLimitExceeded`.
std::optional<SchemaError> check_json_depth(const json::Value& value, std::uint64_t depth);

/// The bytes 32..126 of `text`, others dropped, at most the first 256 kept.
std::string sanitize_content_type(std::string_view text);

} // namespace schema
