// Which alternatives of anyOf / oneOf a mapping written in the document rules out, for the
// queries that look a key up in a schema (completion, hover): a branch that the mapping plainly
// contradicts is not where its keys are described. Structural and cheap: only required names
// and the const / enum of the mapping's own keys are looked at, never a whole validation.
#pragma once

#include <optional>
#include <string_view>

#include "schema/model.hpp"
#include "yaml_parser/node.hpp"

namespace schema_validation {

/// Whether `mapping` contradicts `branch`: the branch, or one of its allOf parts (recursively, a
/// few levels), requires a key the mapping lacks, or names in its `properties` a key of the
/// mapping whose value fails that property's const or enum. The value of the key `skipped`
/// (one being typed) is not looked at; the key itself still counts as present. A value that
/// does not convert to JSON (an alias, a number text that does not read) contradicts nothing.
bool contradicts(const schema::JsonSchema& branch, const yaml_parser::Node::Mapping& mapping,
                 std::optional<std::string_view> skipped = std::nullopt);

} // namespace schema_validation
