// Framing and JSON-RPC decoding over arbitrary bytes: the input is cut into pieces whose sizes
// come from the first byte, every body is classified, and every classified message is answered
// as the server would. Checks that the bodies do not depend on where the input was cut, and that
// re-framing the bodies reads back the same bodies. Each body is also parsed both by the
// message reader, which decodes long strings itself, and by the JSON library alone: the values
// (or the refusals) must agree; and by the reader of the input, which decodes a large body on
// another thread while its pieces arrive, which must agree with the library as well.
#include "lsp/body_reader.hpp"
#include "lsp/framing.hpp"
#include "lsp/json_text.hpp"
#include "lsp/jsonrpc.hpp"
#include "lsp/limits.hpp"
#include "json/parse.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void classify_and_answer(const std::string& body) {
  using namespace lsp::jsonrpc;
  Message m = decode(body);
  if (auto* r = std::get_if<Request>(&m)) {
    (void)result_text(r->id, r->params);
    (void)request_text(r->id, r->method, std::move(r->params));
  } else if (auto* n = std::get_if<Notification>(&m)) {
    (void)notification_text(n->method, std::move(n->params));
  } else if (auto* resp = std::get_if<Response>(&m)) {
    if (!resp->outcome)
      (void)error_text(resp->id, resp->outcome.error());
  } else {
    (void)error_text(std::nullopt, lsp::parse_error());
  }
}

// The message reader's own string decoding reads exactly what the library would, for the whole
// body and for `ours`, the body decoded while it arrived.
void parse_as_the_library(const std::string& body, const std::optional<nlohmann::json>& ours) {
  const auto whole = lsp::parse_json(body);
  const auto library = json::parse(body, lsp::limits::max_json_depth);
  if (whole.has_value() != library.has_value() || (whole && *whole != *library))
    std::abort();
  if (ours.has_value() != library.has_value() || (ours && *ours != *library))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  std::size_t piece = 1 + data[0] % 64;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  lsp::FrameDecoder whole;
  std::vector<std::string> whole_frames;
  auto whole_error = whole.feed(input, whole_frames);

  lsp::FrameDecoder pieces;
  std::vector<std::string> piece_frames;
  std::optional<lsp::FrameError> piece_error;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    auto e = pieces.feed(input.substr(at, piece), piece_frames);
    if (e && !piece_error)
      piece_error = e;
  }
  if (whole_frames != piece_frames || whole_error != piece_error)
    std::abort();

  // The same pieces through the reader that decodes large bodies beside its reading; for half
  // the inputs every body that spans pieces counts as large, so the thread beside reads them.
  lsp::BodyReader reader((data[0] & 0x40) != 0 ? 1 : lsp::BodyReader::default_decoded_beside_from);
  std::vector<lsp::Body> read;
  for (std::size_t at = 0; at < input.size(); at += piece)
    (void)reader.feed(input.substr(at, piece), read);
  if (read.size() != whole_frames.size())
    std::abort();

  std::string reframed;
  for (std::size_t k = 0; k < whole_frames.size(); ++k) {
    const std::string& body = whole_frames[k];
    classify_and_answer(body);
    parse_as_the_library(body, std::move(read[k].begun).finish(std::move(read[k].bytes)));
    reframed += lsp::frame_header(body.size());
    reframed += body;
  }
  lsp::FrameDecoder again;
  std::vector<std::string> again_frames;
  if (again.feed(reframed, again_frames) || again_frames != whole_frames || !again.idle())
    std::abort();
  return 0;
}
