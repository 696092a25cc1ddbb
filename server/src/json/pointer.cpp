/*
 * Resolves a pointer by walking down from the root one token at a time, with the container reached
 * so far deciding whether a token is read as a member key or as an array index. Tokens are cut at
 * "/" before their escapes are decoded, so a "~1" inside a key never splits it. The first token
 * that fails to resolve ends the walk with nullptr.
 */
#include "json/pointer.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace json {

namespace {

// "~1" -> "/", "~0" -> "~", left to right, so "~01" is "~1" and not "/". False for any other "~".
bool unescape(std::string_view token, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] != '~') {
      out.push_back(token[i]);
      continue;
    }
    if (i + 1 == token.size()) {
      return false;
    }
    const char next = token[++i];
    if (next == '0') {
      out.push_back('~');
    } else if (next == '1') {
      out.push_back('/');
    } else {
      return false;
    }
  }
  return true;
}

// An array index as the pointer syntax writes it; nothing for "-", signs, leading zeros, other
// characters and numbers beyond std::size_t.
std::optional<std::size_t> parse_index(std::string_view token) {
  // An empty token has to be refused here, since the loop below would run zero times and return
  // index 0 for it.
  if (token.empty() || (token.size() > 1 && token[0] == '0')) {
    return std::nullopt;
  }
  std::size_t value = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::size_t>(c - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently to a small,
    // valid-looking index. With a 64-bit size_t and value 1844674407370955161, digit 5 passes and
    // gives exactly SIZE_MAX, while digit 6 is refused.
    if (value > (SIZE_MAX - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

} // namespace

const Value* find_pointer(const Value& root, std::string_view pointer) {
  if (pointer.empty()) {
    return &root;
  }
  if (pointer.front() != '/') {
    return nullptr;
  }
  const Value* at = &root;
  // Declared outside the loop because `token` may view this buffer until its lookup is done; the
  // next escaped token overwrites it.
  std::string unescaped;
  std::size_t begin = 1;
  while (true) {
    // A trailing "/" leaves `begin` equal to the size, which yields one last empty token: "/a/"
    // looks up "a" and then the member "" inside it.
    std::size_t end = pointer.find('/', begin);
    if (end == std::string_view::npos) {
      end = pointer.size();
    }
    std::string_view token = pointer.substr(begin, end - begin);
    if (token.find('~') != std::string_view::npos) {
      if (!unescape(token, unescaped)) {
        return nullptr;
      }
      token = unescaped;
    }
    if (const auto* members = at->get_ptr<const Value::object_t*>()) {
      const auto found = members->find(token);
      if (found == members->end()) {
        return nullptr;
      }
      at = &found->second;
    } else if (const auto* items = at->get_ptr<const Value::array_t*>()) {
      const auto index = parse_index(token);
      if (!index || *index >= items->size()) {
        return nullptr;
      }
      at = &(*items)[*index];
    } else {
      return nullptr;
    }
    if (end == pointer.size()) {
      return at;
    }
    begin = end + 1;
  }
}

} // namespace json
