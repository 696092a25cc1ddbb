#include "lsp/framing.hpp"
#include "yaml_parser/ascii.hpp"

#include "large_memory/buffers.hpp"
#include "lsp/limits.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace lsp {

using yaml_parser::ascii::is_blank;

namespace {

constexpr std::string_view content_length_name = "content-length";

// Whether a header name is "Content-Length" in any letter case. The name is lower-cased into a
// copy and compared whole with `memcmp`, which a fuzzer's comparison tracing sees and learns
// the name from; a byte-by-byte case-folding loop would hide it.
bool is_content_length(std::string_view name) {
  if (name.size() != content_length_name.size())
    return false;
  std::array<char, content_length_name.size()> lower;
  std::transform(name.begin(), name.end(), lower.begin(),
                 [](char c) { return yaml_parser::ascii::to_lower(c); });
  return std::memcmp(lower.data(), content_length_name.data(), lower.size()) == 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back()))
    s.remove_suffix(1);
  return s;
}

} // namespace

std::optional<FrameError> FrameDecoder::fail(FrameError e) {
  phase_ = Phase::failed;
  error_ = e;
  line_.clear();
  body_.clear();
  return e;
}

std::optional<FrameError> FrameDecoder::header_line(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    return fail(FrameError::malformed_header);
  std::string_view name = trim(line.substr(0, colon));
  std::string_view value = trim(line.substr(colon + 1));
  if (name.empty())
    return fail(FrameError::malformed_header);
  if (!is_content_length(name))
    return std::nullopt;
  if (value.empty())
    return fail(FrameError::malformed_header);
  std::size_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9')
      return fail(FrameError::malformed_header);
    // Stop growing once past the cap: the value is refused anyway and must not overflow.
    if (n <= limits::max_content_length)
      n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n > limits::max_content_length)
    return fail(FrameError::too_large);
  if (content_length_ && *content_length_ != n)
    return fail(FrameError::malformed_header);
  content_length_ = n;
  return std::nullopt;
}

void FrameDecoder::prefault_body(std::size_t end) {
  // Only a large body, and only a run ahead of what arrived: a peer that announces a large body
  // and sends little of it still holds little memory.
  constexpr std::size_t run = std::size_t{1} << 20;
  if (body_length_ < large_memory::mapped_block_bytes || end <= prefaulted_)
    return;
  const std::size_t until = std::min(body_length_, end + run);
  large_memory::prefault(body_.data() + prefaulted_, body_.data() + until);
  prefaulted_ = until;
}

std::optional<FrameError> FrameDecoder::feed(std::string_view bytes,
                                             std::vector<std::string>& frames) {
  while (!bytes.empty()) {
    if (phase_ == Phase::failed)
      return error_;
    if (phase_ == Phase::body) {
      std::size_t take = std::min(bytes.size(), body_length_ - body_.size());
      prefault_body(body_.size() + take);
      body_.append(bytes.data(), take);
      bytes.remove_prefix(take);
      if (body_.size() == body_length_) {
        frames.push_back(std::move(body_));
        body_ = std::string();
        phase_ = Phase::header;
      }
      continue;
    }
    // Header phase: collect one line at a time.
    const void* nl = std::memchr(bytes.data(), '\n', bytes.size());
    std::size_t take =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data()) + 1
           : bytes.size();
    header_bytes_ += take;
    if (header_bytes_ > limits::max_header_block)
      return fail(FrameError::malformed_header);
    line_.append(bytes.data(), take);
    bytes.remove_prefix(take);
    if (!nl)
      continue;
    std::string_view line(line_);
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (!line.empty()) {
      auto error = header_line(line);
      line_.clear();
      if (error)
        return error;
      continue;
    }
    // The blank line ends the block.
    line_.clear();
    header_bytes_ = 0;
    if (!content_length_)
      return fail(FrameError::missing_content_length);
    body_length_ = *content_length_;
    content_length_.reset();
    // The whole announced size at once, so a large body is never copied to a bigger buffer as
    // it grows. Reserving only takes address space: a page is touched when bytes are written to
    // it, so a peer that announces a huge body (at most the limit) and sends nothing still holds
    // little memory.
    large_memory::reserve_large(body_, body_length_);
    prefaulted_ = 0;
    phase_ = Phase::body;
    if (body_length_ == 0) {
      frames.emplace_back();
      phase_ = Phase::header;
    }
  }
  if (phase_ == Phase::failed)
    return error_;
  return std::nullopt;
}

std::string frame_header(std::size_t body_length) {
  std::string out = "Content-Length: ";
  out += std::to_string(body_length);
  out += "\r\n\r\n";
  return out;
}

} // namespace lsp
