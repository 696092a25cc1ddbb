// file: URL <-> local POSIX path. The path is taken byte for byte: whatever bytes a file name
// holds (invalid UTF-8 included) are percent-encoded on the way in and decoded on the way out.

#include "url/errors.hpp"
#include "url/percent_encode.hpp"
#include "url/url.hpp"

namespace url {

using yaml_parser::unexpected;

Result<std::string> to_file_path(const Url& file_url) {
  if (file_url.scheme() != "file") {
    return unexpected(Error{errors::not_a_file_url});
  }
  // The parser has already turned the host "localhost" into the empty host.
  if (file_url.host_kind() != HostKind::empty) {
    return unexpected(Error{errors::remote_file_host});
  }
  const std::string_view encoded = file_url.pathname();
  std::string path;
  path.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const int byte = detail::percent_escape_at(encoded, i);
    if (byte < 0) {
      path += encoded[i];
      continue;
    }
    // A decoded "/" would split a segment in two (and "..%2F" would climb); a NUL would cut the
    // path short in every system call.
    if (byte == '/' || byte == 0) {
      return unexpected(Error{errors::unsafe_file_path});
    }
    path += static_cast<char>(byte);
    i += 2;
  }
  return path;
}

Result<Url> from_file_path(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return unexpected(Error{errors::relative_path});
  }
  std::string text = "file://";
  text.reserve(text.size() + path.size() + 16);
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    // "%" so that a literal "%41" in a name is not decoded later, "\" because file URLs read it
    // as "/", "|" because "/C|" would turn into a drive letter "/C:".
    if (c == '%' || c == '\\' || c == '|' || detail::needs_encoding(c, detail::EncodeSet::path)) {
      detail::append_percent_byte(text, c);
    } else {
      text += ch;
    }
  }
  return parse(text);
}

} // namespace url
