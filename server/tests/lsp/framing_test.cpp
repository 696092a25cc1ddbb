// The frame decoder over whole, byte-by-byte and split inputs: every case must give the same
// bodies and the same error however the bytes arrive; and the reader that decodes bodies while
// they arrive.
#include "lsp/body_reader.hpp"
#include "lsp/framing.hpp"
#include "lsp/limits.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using lsp::FrameDecoder;
using lsp::FrameError;

namespace {

struct FrameCase {
  const char* name;
  std::string input;
  std::vector<std::string> frames;
  std::optional<FrameError> error;
};

struct Outcome {
  std::vector<std::string> frames;
  std::optional<FrameError> error;
};

Outcome feed_in_pieces(const std::string& input, std::vector<std::size_t> cuts) {
  FrameDecoder decoder;
  Outcome out;
  std::size_t at = 0;
  cuts.push_back(input.size());
  for (std::size_t cut : cuts) {
    auto e = decoder.feed(std::string_view(input).substr(at, cut - at), out.frames);
    if (e)
      out.error = e;
    at = cut;
  }
  return out;
}

std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(FrameDecoder, Table) {
  const std::string limit = std::to_string(lsp::limits::max_content_length);
  const std::string over = std::to_string(lsp::limits::max_content_length + 1);
  const std::vector<FrameCase> cases = {
      {"one frame", frame("{}"), {"{}"}, std::nullopt},
      {"two frames in one read",
       frame("[1]") + frame("{\"a\":2}"),
       {"[1]", "{\"a\":2}"},
       std::nullopt},
      {"name case ignored", "content-LENGTH: 3\r\n\r\nabc", {"abc"}, std::nullopt},
      {"other headers ignored",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 2\r\n\r\nok",
       {"ok"},
       std::nullopt},
      {"whitespace around the value", "Content-Length:   2  \r\n\r\nok", {"ok"}, std::nullopt},
      {"bare LF line ends", "Content-Length: 2\n\nok", {"ok"}, std::nullopt},
      {"empty body", frame("") + frame("x"), {"", "x"}, std::nullopt},
      {"body holding a header block",
       frame("Content-Length: 1\r\n\r\nx"),
       {"Content-Length: 1\r\n\r\nx"},
       std::nullopt},
      {"repeated equal length",
       "Content-Length: 1\r\nContent-Length: 1\r\n\r\nx",
       {"x"},
       std::nullopt},
      {"missing Content-Length",
       "Content-Type: x\r\n\r\n{}",
       {},
       FrameError::missing_content_length},
      {"blank line first", "\r\n" + frame("{}"), {}, FrameError::missing_content_length},
      {"garbage line", "hello world\r\n\r\n", {}, FrameError::malformed_header},
      {"empty name", ": 3\r\n\r\nabc", {}, FrameError::malformed_header},
      {"value not a number", "Content-Length: 12a\r\n\r\n", {}, FrameError::malformed_header},
      {"negative value", "Content-Length: -1\r\n\r\n", {}, FrameError::malformed_header},
      {"empty value", "Content-Length:\r\n\r\n", {}, FrameError::malformed_header},
      {"conflicting lengths",
       "Content-Length: 1\r\nContent-Length: 2\r\n\r\nxy",
       {},
       FrameError::malformed_header},
      {"one over the cap", "Content-Length: " + over + "\r\n\r\n", {}, FrameError::too_large},
      {"twenty digits", "Content-Length: 99999999999999999999\r\n\r\n", {}, FrameError::too_large},
      {"frames before the error are kept",
       frame("x") + "bad\r\n" + frame("y"),
       {"x"},
       FrameError::malformed_header},
      {"the cap itself is accepted (body still pending)",
       "Content-Length: " + limit + "\r\n\r\n",
       {},
       std::nullopt},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome whole = feed_in_pieces(c.input, {});
    EXPECT_EQ(whole.frames, c.frames);
    EXPECT_EQ(whole.error, c.error);
    std::vector<std::size_t> every_byte;
    for (std::size_t i = 1; i < c.input.size(); ++i)
      every_byte.push_back(i);
    Outcome bytewise = feed_in_pieces(c.input, every_byte);
    EXPECT_EQ(bytewise.frames, c.frames);
    EXPECT_EQ(bytewise.error, c.error);
    for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
      Outcome split = feed_in_pieces(c.input, {cut});
      ASSERT_EQ(split.frames, c.frames) << "cut at " << cut;
      ASSERT_EQ(split.error, c.error) << "cut at " << cut;
    }
  }
}

// A body of several MiB has its pages brought in a run ahead of the bytes that arrived; in
// whatever pieces it comes (one byte, a read's worth, past a run's end), the body is the bytes
// sent, and the message after it is framed as before.
TEST(FrameDecoder, LargeBodiesArriveWhole) {
  std::string body(std::size_t{9} << 20, 'a');
  for (std::size_t i = 0; i < body.size(); i += 4093)
    body[i] = static_cast<char>('b' + i % 23);
  const std::string input = frame(body) + frame("{}");
  const std::size_t start = input.size() - body.size() - frame("{}").size();
  const std::vector<std::pair<const char*, std::vector<std::size_t>>> cuts = {
      {"one piece", {}},
      {"a byte, then the rest", {start + 1}},
      {"reads of 64 KiB",
       [&] {
         std::vector<std::size_t> at;
         for (std::size_t cut = 65536; cut < input.size(); cut += 65536)
           at.push_back(cut);
         return at;
       }()},
      {"around a run's end", {start + (1u << 20) - 1, start + (1u << 20) + 1, start + (3u << 20)}},
  };
  for (const auto& [name, at] : cuts) {
    const Outcome out = feed_in_pieces(input, at);
    EXPECT_FALSE(out.error) << name;
    ASSERT_EQ(out.frames.size(), 2u) << name;
    EXPECT_TRUE(out.frames[0] == body) << name;
    EXPECT_EQ(out.frames[1], "{}") << name;
  }
}

// The reader of the input decodes a large body beside its reading, piece by piece: however the
// stream is cut (within a header, an escape, a UTF-8 sequence, between bodies, several bodies in
// one piece), each body reads as the JSON library reads the body sent. Once with every body that
// spans pieces decoded beside, once with the server's own size for it.
TEST(BodyReader, BodiesDecodedWhileTheyArriveReadAsTheLibraryReadsThem) {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += "key" + std::to_string(i) + ":\n  sub: [a, {c: d}]\n  v: \"x\u00e9\" # caf\xc3\xa9\t\n";
  const std::vector<std::string> bodies = {
      nlohmann::json{{"jsonrpc", "2.0"}, {"method", "m"}, {"params", {{"text", text}}}}.dump(),
      R"({"jsonrpc":"2.0","id":1,"method":"h"})",
      nlohmann::json{{"a", text.substr(0, 3000)}, {"b", {text, 1, "\"[{"}}}.dump(),
      "[\"" + std::string(400, 'x') + "\\q\"]", // an invalid escape past the first pieces
      "{\"a\":\"" + std::string(70000, 'y'),    // never closed
  };
  std::string input;
  for (const auto& body : bodies)
    input += frame(body);
  const auto every = [&](std::size_t step) {
    std::vector<std::size_t> at;
    for (std::size_t cut = step; cut < input.size(); cut += step)
      at.push_back(cut);
    return at;
  };
  const std::vector<std::pair<const char*, std::vector<std::size_t>>> cuts = {
      {"one piece", {}},
      {"reads of 64 KiB", every(65536)},
      {"reads of 4093 bytes", every(4093)},
      {"reads of 7 bytes", every(7)},
      {"a byte at a time", every(1)}};
  std::vector<std::pair<std::size_t, std::pair<const char*, std::vector<std::size_t>>>> rows;
  for (const std::size_t beside_from :
       {std::size_t{1}, lsp::BodyReader::default_decoded_beside_from})
    for (const auto& cut : cuts)
      rows.emplace_back(beside_from, cut);
  for (const auto& [beside_from, cut] : rows) {
    const auto& [how, at] = cut;
    const std::string name =
        std::string(how) + ", decoded beside from " + std::to_string(beside_from);
    lsp::BodyReader reader(beside_from);
    std::vector<lsp::Body> read;
    std::size_t from = 0;
    for (std::size_t cut : at) {
      EXPECT_FALSE(reader.feed(std::string_view(input).substr(from, cut - from), read)) << name;
      from = cut;
    }
    EXPECT_FALSE(reader.feed(std::string_view(input).substr(from), read)) << name;
    ASSERT_EQ(read.size(), bodies.size()) << name;
    for (std::size_t k = 0; k < bodies.size(); ++k) {
      const auto expected = nlohmann::json::parse(bodies[k], nullptr, false);
      const auto parsed = std::move(read[k].begun).finish(std::move(read[k].bytes));
      ASSERT_EQ(parsed.has_value(), !expected.is_discarded()) << name << ", body " << k;
      if (parsed) {
        EXPECT_EQ(*parsed, expected) << name << ", body " << k;
      }
    }
  }
}

// A large body decoded beside the reading comes out whole, and before the messages behind it,
// when the bytes come as the server reads them: 64 KiB pieces, and one piece that holds the end
// of the body, a small request, and the header and first bytes of a second large body.
TEST(BodyReader, ALargeBodyDecodedBesideComesOutBeforeTheMessagesBehindIt) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{1} << 20); ++i)
    text += "- name: \"item" + std::to_string(i) + "\"\n  note: 'caf\xc3\xa9\t'\n";
  const auto change = [](const std::string& changed) {
    return nlohmann::json{{"jsonrpc", "2.0"},
                          {"method", "textDocument/didChange"},
                          {"params", {{"contentChanges", {{{"text", changed}}}}}}}
        .dump();
  };
  const std::vector<std::string> bodies = {
      change(text),
      R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover"})",
      change(text + "# the second\n"),
      R"({"jsonrpc":"2.0","id":8,"method":"textDocument/hover"})",
  };
  std::vector<std::size_t> ends; // of each frame in the input
  std::string input;
  for (const auto& body : bodies) {
    input += frame(body);
    ends.push_back(input.size());
  }
  std::vector<std::size_t> cuts;
  for (std::size_t at = 65536; at < ends[0] - 10; at += 65536)
    cuts.push_back(at);
  cuts.push_back(ends[0] - 10);
  for (std::size_t at = ends[1] + 1000; at < input.size(); at += 65536)
    cuts.push_back(at);
  cuts.push_back(input.size());

  lsp::BodyReader reader;
  std::vector<lsp::Body> read;
  std::vector<std::size_t> given_after; // how many bodies were out after each piece
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    EXPECT_FALSE(reader.feed(std::string_view(input).substr(from, cut - from), read));
    given_after.push_back(read.size());
    from = cut;
  }
  ASSERT_EQ(read.size(), bodies.size());
  // The first two come out with the piece that ends the first body, not before.
  const auto piece_of = [&](std::size_t end) {
    return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), end) - cuts.begin());
  };
  EXPECT_EQ(given_after[piece_of(ends[0]) - 1], 0u);
  EXPECT_EQ(given_after[piece_of(ends[0])], 2u);
  // The large bodies were decoded beside: their pass has rewritten their bytes in place.
  EXPECT_NE(read[0].bytes, bodies[0]);
  EXPECT_NE(read[2].bytes, bodies[2]);
  EXPECT_EQ(read[1].bytes, bodies[1]);
  for (std::size_t k = 0; k < bodies.size(); ++k) {
    const auto parsed = std::move(read[k].begun).finish(std::move(read[k].bytes));
    ASSERT_TRUE(parsed) << "body " << k;
    EXPECT_EQ(*parsed, nlohmann::json::parse(bodies[k])) << "body " << k;
  }
}

TEST(FrameDecoder, LimitsArePinned) {
  EXPECT_EQ(lsp::limits::max_content_length, 268435456u);
  EXPECT_EQ(lsp::limits::max_header_block, 65536u);
}

TEST(FrameDecoder, EndlessHeaderLineIsRefused) {
  FrameDecoder decoder;
  std::vector<std::string> frames;
  std::string chunk(4096, 'a');
  std::optional<FrameError> error;
  for (int i = 0; i < 20 && !error; ++i)
    error = decoder.feed(chunk, frames);
  EXPECT_EQ(error, FrameError::malformed_header);
  EXPECT_TRUE(frames.empty());
}

TEST(FrameDecoder, StaysFailedAfterAnError) {
  FrameDecoder decoder;
  std::vector<std::string> frames;
  EXPECT_EQ(decoder.feed("nonsense\r\n", frames), FrameError::malformed_header);
  EXPECT_EQ(decoder.feed(frame("{}"), frames), FrameError::malformed_header);
  EXPECT_TRUE(frames.empty());
}

TEST(FrameDecoder, IdleOnlyBetweenMessages) {
  FrameDecoder decoder;
  std::vector<std::string> frames;
  EXPECT_TRUE(decoder.idle());
  decoder.feed("Content-Len", frames);
  EXPECT_FALSE(decoder.idle());
  decoder.feed("gth: 2\r\n\r\n{", frames);
  EXPECT_FALSE(decoder.idle());
  decoder.feed("}", frames);
  EXPECT_TRUE(decoder.idle());
  EXPECT_EQ(frames, std::vector<std::string>{"{}"});
}

TEST(FrameHeader, Text) {
  EXPECT_EQ(lsp::frame_header(0), "Content-Length: 0\r\n\r\n");
  EXPECT_EQ(lsp::frame_header(12345), "Content-Length: 12345\r\n\r\n");
}

} // namespace
