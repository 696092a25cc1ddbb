// The basic URL parser: one pass of a state machine over the bytes of the input. It works on
// bytes, not code points: every decision looks at ASCII only, and non-ASCII bytes are either
// percent-encoded byte by byte (equal to encoding the code point's UTF-8) or go to the host
// parser whole. Invalid UTF-8 is repaired first so that this equivalence holds.

#include <cstdint>
#include <string>
#include <string_view>

#include "url/errors.hpp"
#include "url/host.hpp"
#include "url/percent_encode.hpp"
#include "url/record.hpp"
#include "url/url.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

namespace url {

using yaml_parser::unexpected;
namespace {

using detail::EncodeSet;
using detail::Record;

// What the next byte is taken to be. The names follow the states of the WHATWG URL parser; run()
// switches on them, and a state may look one byte ahead or step back so that the next state sees
// the same byte.
enum class State : std::uint8_t {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Lies outside 0 to 255, so it differs from every input byte. Cast to char it becomes 0xFF, which
// is neither a letter nor a digit, so the class tests below fail at the end of input.
constexpr int kEof = -1;

// Code units are ints here (kEof is -1); each class test takes the byte they hold.
bool is_alpha(int c) { return yaml_parser::ascii::is_alpha(static_cast<char>(c)); }
bool is_digit(int c) { return yaml_parser::ascii::is_digit(static_cast<char>(c)); }
char to_lower(int c) { return yaml_parser::ascii::to_lower(static_cast<char>(c)); }
using yaml_parser::ascii::equals_ignoring_case;

bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

// Percent-encoded dots count as dots in either case, so "%2E%2e" climbs just as ".." does.
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// "C:" or "C|".
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// "C:" only: the form a drive letter takes once it is in a path.
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}

// "C:" or "C|" followed by the end or one of / \ ? #.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) {
    return false;
  }
  if (s.size() == 2) {
    return true;
  }
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The first segment of a path held as "/seg/seg".
std::string_view first_segment(std::string_view path) {
  if (path.empty()) {
    return {};
  }
  const std::size_t next = path.find('/', 1);
  return path.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
}

// Drops the last segment: "/a/b" becomes "/a", and "/a" becomes empty. An empty path stays empty,
// so surplus ".." segments cannot climb above the root.
void shorten_path(Record& url) {
  if (url.path.empty()) {
    return;
  }
  // A file URL keeps a lone drive letter: "file:///C:/.." stays "file:///C:/".
  const std::size_t last = url.path.rfind('/');
  if (url.scheme == "file" && last == 0 &&
      is_normalized_windows_drive_letter(std::string_view(url.path).substr(1))) {
    return;
  }
  url.path.erase(last);
}

// The host alone, without userinfo and port. The file states use it directly, since they carry
// over no other part of the authority.
void copy_host_value(Record& url, const Url& base) {
  url.host.kind = base.host_kind();
  url.host.text.assign(base.hostname());
  url.host.ipv4 = base.ipv4_address();
  url.host.ipv6 = base.ipv6_address();
}

// Userinfo, host and port of the base.
void copy_host_from(Record& url, const Url& base) {
  url.username.assign(base.username());
  url.password.assign(base.password());
  copy_host_value(url, base);
  url.port = base.port_number();
}

// Keeps an absent query apart from an empty one: a base ending in "?" has a query, though its text
// is empty.
void copy_query_from(Record& url, const Url& base) {
  if (base.has_query()) {
    url.query.emplace(base.query());
  } else {
    url.query.reset();
  }
}

// Strips leading and trailing C0 controls and spaces and removes every tab and newline.
std::string_view trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
    s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
    s.remove_suffix(1);
  return s;
}

bool has_tab_or_newline(std::string_view s) {
  return s.find_first_of("\t\n\r") != std::string_view::npos;
}

// Parses cleaned input: valid UTF-8 without tabs or newlines, which parse() sees to. The parts
// collect in the Record, and `buffer` holds the piece being read. States share that buffer, so
// each must leave it empty for the next unless it hands its text over on purpose. `base` may be
// null; the states that dereference it are entered only after a check.
Result<Url> run(std::string_view input, const Url* base) {
  Record url;
  State state = State::scheme_start;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  const auto len = static_cast<std::ptrdiff_t>(input.size());
  bool special = false;

  auto at = [&](std::ptrdiff_t i) -> int {
    return i >= 0 && i < len ? static_cast<unsigned char>(input[static_cast<std::size_t>(i)])
                             : kEof;
  };

  // The loop adds one to p after every step, so a state that wants the next one to see the same
  // byte does --p first. p is signed because stepping back from the first byte makes it -1.
  for (std::ptrdiff_t p = 0;; ++p) {
    const int c = at(p);
    switch (state) {
    case State::scheme_start:
      if (is_alpha(c)) {
        buffer += to_lower(c);
        state = State::scheme;
      } else {
        state = State::no_scheme;
        --p;
      }
      break;

    case State::scheme:
      if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
        buffer += to_lower(c);
      } else if (c == ':') {
        url.scheme = std::move(buffer);
        // A moved-from string has unspecified content, and later states append to this buffer.
        buffer.clear();
        special = detail::is_special_scheme(url.scheme);
        if (url.scheme == "file") {
          // With a matching base, "http:x" is a relative reference; without one, x is read as the
          // host.
          state = State::file;
        } else if (special && base != nullptr && base->scheme() == url.scheme) {
          state = State::special_relative_or_authority;
        } else if (special) {
          state = State::special_authority_slashes;
        } else if (at(p + 1) == '/') {
          state = State::path_or_authority;
          ++p;
        } else {
          // No slash after the colon, as in "mailto:a@b": the rest is one opaque text, not split
          // into segments.
          url.opaque_path = true;
          state = State::opaque_path;
        }
      } else {
        buffer.clear();
        // What looked like a scheme was not one, as in "a/b", so those bytes are read again as
        // part of a relative reference.
        state = State::no_scheme;
        p = -1; // start over from the first byte
      }
      break;

    case State::no_scheme:
      // Without a scheme everything depends on the base. An opaque base has no segments to resolve
      // against, so it accepts only a new fragment.
      if (base == nullptr || (base->has_opaque_path() && c != '#')) {
        return unexpected(Error{errors::missing_scheme});
      }
      if (base->has_opaque_path() && c == '#') {
        url.scheme.assign(base->scheme());
        special = detail::is_special_scheme(url.scheme);
        url.path.assign(base->pathname());
        url.opaque_path = true;
        copy_query_from(url, *base);
        url.fragment.emplace();
        state = State::fragment;
      } else if (base->scheme() != "file") {
        state = State::relative;
        --p;
      } else {
        state = State::file;
        --p;
      }
      break;

    case State::special_relative_or_authority:
      if (c == '/' && at(p + 1) == '/') {
        state = State::special_authority_ignore_slashes;
        ++p;
      } else {
        state = State::relative;
        --p;
      }
      break;

    case State::path_or_authority:
      if (c == '/') {
        state = State::authority;
      } else {
        state = State::path;
        --p;
      }
      break;

    case State::relative:
      // base is not null here: both states that lead to this one have checked it.
      url.scheme.assign(base->scheme());
      special = detail::is_special_scheme(url.scheme);
      if (c == '/' || (special && c == '\\')) {
        state = State::relative_slash;
      } else {
        // Starts as a copy of the base and drops what the reference replaces. Empty input keeps
        // path and query; "#x" keeps both; "?x" keeps the path. The base's fragment is not copied.
        copy_host_from(url, *base);
        url.path.assign(base->pathname());
        copy_query_from(url, *base);
        if (c == '?') {
          url.query.emplace();
          state = State::query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::fragment;
        } else if (c != kEof) {
          url.query.reset();
          shorten_path(url);
          state = State::path;
          --p;
        }
      }
      break;

    case State::relative_slash:
      // Two slashes name a new host under the base's scheme ("//h/x"); one slash keeps the host
      // and replaces the whole path.
      if (special && (c == '/' || c == '\\')) {
        state = State::special_authority_ignore_slashes;
      } else if (c == '/') {
        state = State::authority;
      } else {
        copy_host_from(url, *base);
        state = State::path;
        --p;
      }
      break;

    case State::special_authority_slashes:
      if (c == '/' && at(p + 1) == '/') {
        ++p;
      } else {
        --p;
      }
      state = State::special_authority_ignore_slashes;
      break;

    case State::special_authority_ignore_slashes:
      if (c != '/' && c != '\\') {
        state = State::authority;
        --p;
      }
      break;

    case State::authority:
      if (c == '@') {
        if (at_sign_seen) {
          // The previous "@" turned out to be userinfo, so it is put back encoded: "a@b@h" has the
          // username "a%40b" and the host "h".
          buffer.insert(0, "%40");
        }
        at_sign_seen = true;
        for (char b : buffer) {
          // Only the first colon separates username from password; later ones belong to the
          // password. The flag outlives the buffer, so text after a further "@" still goes to the
          // password.
          if (b == ':' && !password_token_seen) {
            password_token_seen = true;
            continue;
          }
          detail::append_encoded(password_token_seen ? url.password : url.username,
                                 static_cast<unsigned char>(b), EncodeSet::userinfo);
        }
        buffer.clear();
      } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
        if (at_sign_seen && buffer.empty()) {
          return unexpected(Error{errors::missing_host});
        }
        p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
        buffer.clear();
        state = State::host;
      } else {
        buffer += static_cast<char>(c);
      }
      break;

    case State::host:
      // Colons inside brackets belong to an IPv6 address: in "[::1]:80" only the last one starts
      // the port.
      if (c == ':' && !inside_brackets) {
        if (buffer.empty()) {
          return unexpected(Error{errors::missing_host});
        }
        auto host = detail::parse_host(buffer, !special);
        if (!host) {
          return unexpected(host.error());
        }
        url.host = std::move(*host);
        buffer.clear();
        state = State::port;
      } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
        --p;
        if (special && buffer.empty()) {
          return unexpected(Error{errors::missing_host});
        }
        if (buffer.empty()) {
          url.host = detail::HostValue{HostKind::empty, {}, 0, {}};
        } else {
          auto host = detail::parse_host(buffer, !special);
          if (!host) {
            return unexpected(host.error());
          }
          url.host = std::move(*host);
        }
        buffer.clear();
        state = State::path_start;
      } else {
        if (c == '[')
          inside_brackets = true;
        if (c == ']')
          inside_brackets = false;
        buffer += static_cast<char>(c);
      }
      break;

    case State::port:
      if (is_digit(c)) {
        buffer += static_cast<char>(c);
      } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
        if (!buffer.empty()) {
          std::uint32_t port = 0;
          for (char d : buffer) {
            port = port * 10 + static_cast<std::uint32_t>(d - '0');
            // Tested after each digit, so a long run of digits cannot overflow the 32-bit value.
            // Leading zeros do no harm.
            if (port > 65535) {
              return unexpected(Error{errors::invalid_port});
            }
          }
          const auto dflt = detail::default_port(url.scheme);
          if (dflt && *dflt == port) {
            url.port.reset();
          } else {
            url.port = static_cast<std::uint16_t>(port);
          }
          buffer.clear();
        }
        state = State::path_start;
        --p;
      } else {
        return unexpected(Error{errors::invalid_port});
      }
      break;

    case State::file:
      // Set here as well, because a reference without a scheme reaches this state straight from
      // no_scheme when the base is a file URL.
      url.scheme = "file";
      special = true;
      url.host = detail::HostValue{HostKind::empty, {}, 0, {}};
      if (c == '/' || c == '\\') {
        state = State::file_slash;
      } else if (base != nullptr && base->scheme() == "file") {
        copy_host_value(url, *base);
        url.path.assign(base->pathname());
        copy_query_from(url, *base);
        if (c == '?') {
          url.query.emplace();
          state = State::query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::fragment;
        } else if (c != kEof) {
          url.query.reset();
          if (!starts_with_windows_drive_letter(input.substr(static_cast<std::size_t>(p)))) {
            shorten_path(url);
          } else {
            url.path.clear();
          }
          state = State::path;
          --p;
        }
      } else {
        state = State::path;
        --p;
      }
      break;

    case State::file_slash:
      if (c == '/' || c == '\\') {
        state = State::file_host;
      } else {
        if (base != nullptr && base->scheme() == "file") {
          copy_host_value(url, *base);
          const std::string_view rest =
              p < len ? input.substr(static_cast<std::size_t>(p)) : std::string_view{};
          const std::string_view first = first_segment(base->pathname());
          if (!starts_with_windows_drive_letter(rest) &&
              is_normalized_windows_drive_letter(first)) {
            url.path += '/';
            url.path += first;
          }
        }
        state = State::path;
        --p;
      }
      break;

    case State::file_host:
      if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
        --p;
        // The buffer is kept on purpose in this branch: the path state goes on with "C:" in it and
        // adds it as a segment. Clearing it would lose the drive.
        if (is_windows_drive_letter(buffer)) {
          // "file://C:/x": the drive letter is the first path segment, not a host.
          state = State::path;
        } else if (buffer.empty()) {
          url.host = detail::HostValue{HostKind::empty, {}, 0, {}};
          state = State::path_start;
        } else {
          auto host = detail::parse_host(buffer, false);
          if (!host) {
            return unexpected(host.error());
          }
          url.host = std::move(*host);
          // Compared after host parsing, which has lower-cased the name, so "LOCALHOST" matches
          // too.
          if (url.host.text == "localhost") {
            url.host = detail::HostValue{HostKind::empty, {}, 0, {}};
          }
          buffer.clear();
          state = State::path_start;
        }
      } else {
        buffer += static_cast<char>(c);
      }
      break;

    case State::path_start:
      if (special) {
        state = State::path;
        if (c != '/' && c != '\\') {
          --p;
        }
      } else if (c == '?') {
        url.query.emplace();
        state = State::query;
      } else if (c == '#') {
        url.fragment.emplace();
        state = State::fragment;
      } else if (c != kEof) {
        state = State::path;
        if (c != '/') {
          --p;
        }
      }
      break;

    case State::path:
      if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
        const bool slash = c == '/' || (special && c == '\\');
        // A segment is judged once it is complete. Ending on "..", "/a/b/.." is cut to "/a" and
        // gets a slash, giving "/a/"; when a slash follows, the next segment brings its own.
        if (is_double_dot(buffer)) {
          shorten_path(url);
          if (!slash) {
            url.path += '/';
          }
        } else if (is_single_dot(buffer) && !slash) {
          url.path += '/';
        } else if (!is_single_dot(buffer)) {
          // Only the first segment of a file path can be a drive, and "C|" is normalized to "C:"
          // so that shorten_path recognizes it.
          if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
            buffer[1] = ':';
          }
          url.path += '/';
          url.path += buffer;
        }
        buffer.clear();
        if (c == '?') {
          url.query.emplace();
          state = State::query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::fragment;
        }
      } else {
        detail::append_encoded(buffer, static_cast<unsigned char>(c), EncodeSet::path);
      }
      break;

    case State::opaque_path:
      if (c == '?') {
        url.query.emplace();
        state = State::query;
      } else if (c == '#') {
        url.fragment.emplace();
        state = State::fragment;
      } else if (c != kEof) {
        // Stored as it comes: dots and slashes have no meaning in an opaque path.
        detail::append_encoded(url.path, static_cast<unsigned char>(c), EncodeSet::c0_control);
      }
      break;

    case State::query:
      if (c == '#') {
        url.fragment.emplace();
        state = State::fragment;
      } else if (c != kEof) {
        // Each state that leads here has emplaced the query first, so the dereference holds; the
        // fragment state relies on the same rule.
        detail::append_encoded(*url.query, static_cast<unsigned char>(c),
                               special ? EncodeSet::special_query : EncodeSet::query);
      }
      break;

    case State::fragment:
      if (c != kEof) {
        detail::append_encoded(*url.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
      }
      break;
    }
    // The end of input is a step of its own, in which states finish their buffers. A state that
    // stepped back has made p smaller than len, so the next state gets to see the end as well.
    if (p >= len) {
      break;
    }
  }
  return detail::serialize(url);
}

} // namespace

Result<Url> parse(std::string_view input, const Url* base) {
  input = trim(input);
  // Judged before tabs and newlines are taken out. Removing ASCII bytes cannot break valid UTF-8,
  // so input that passes needs no second check; the rest is repaired after the removal, on the
  // bytes that run() will read.
  const bool repair = !yaml_parser::utf8::is_valid(input);
  if (!repair && !has_tab_or_newline(input)) {
    return run(input, base);
  }
  // Only unusual input pays for a cleaned copy.
  std::string clean;
  clean.reserve(input.size());
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') {
      clean += c;
    }
  }
  if (repair) {
    clean = yaml_parser::utf8::repair(clean);
  }
  return run(clean, base);
}

} // namespace url
