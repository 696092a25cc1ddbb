#include "json/dump.hpp"

#include <nlohmann/json.hpp>

namespace json {

// nlohmann's dump throws type_error 316 on ill-formed UTF-8 unless told to replace it; with
// `replace` it throws nothing but std::bad_alloc.

std::string dump(const Value& value) {
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string dump_pretty(const Value& value) {
  return value.dump(2, ' ', false, Value::error_handler_t::replace);
}

} // namespace json
