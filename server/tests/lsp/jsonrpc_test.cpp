// Classification of decoded bodies and the texts of outgoing messages.
#include "lsp/json_text.hpp"
#include "lsp/jsonrpc.hpp"
#include "lsp/limits.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace jsonrpc = lsp::jsonrpc;
using nlohmann::json;

namespace {

// A one-line summary of a classified message, so that the table reads as text.
std::string describe(const jsonrpc::Message& m) {
  auto id_text = [](const lsp::RequestId& id) { return jsonrpc::id_to_json(id).dump(); };
  if (std::holds_alternative<jsonrpc::Unparsable>(m))
    return "unparsable";
  if (std::holds_alternative<jsonrpc::Invalid>(m))
    return "invalid";
  if (auto* r = std::get_if<jsonrpc::Request>(&m))
    return "request " + id_text(r->id) + " " + r->method + " " + r->params.dump();
  if (auto* n = std::get_if<jsonrpc::Notification>(&m))
    return "notification " + n->method + " " + n->params.dump();
  const auto& r = std::get<jsonrpc::Response>(m);
  std::string out = "response " + (r.id ? id_text(*r.id) : std::string("null")) + " ";
  if (r.outcome)
    return out + "result " + r.outcome->dump();
  const auto& e = r.outcome.error();
  return out + "error " + std::to_string(e.code) + " " + e.message;
}

TEST(JsonRpc, ClassifyTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"a":1}})", R"(request 1 m {"a":1})"},
      {R"({"jsonrpc":"2.0","id":"x","method":"m"})", R"(request "x" m null)"},
      {R"({"jsonrpc":"2.0","id":-7,"method":"m","params":null})", "request -7 m null"},
      {R"({"jsonrpc":"2.0","id":9223372036854775807,"method":"m"})",
       "request 9223372036854775807 m null"},
      {R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1,2],"extra":true})", "request 1 m [1,2]"},
      {R"({"jsonrpc":"2.0","method":"n","params":{}})", "notification n {}"},
      {R"({"jsonrpc":"2.0","method":"n"})", "notification n null"},
      {R"({"jsonrpc":"2.0","id":3,"result":null})", "response 3 result null"},
      {R"({"jsonrpc":"2.0","id":"s","result":[1]})", R"(response "s" result [1])"},
      {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"bad"}})",
       "response null error -32600 bad"},
      {R"({"jsonrpc":"2.0","id":4,"error":{"code":1,"message":"m","data":{}}})",
       "response 4 error 1 m"},
      // not JSON-RPC
      {"[]", "invalid"},
      {R"([{"jsonrpc":"2.0","method":"n"}])", "invalid"}, // batches are not used
      {"1", "invalid"},
      {"{}", "invalid"},
      {R"({"id":1,"method":"m"})", "invalid"},
      {R"({"jsonrpc":"1.0","id":1,"method":"m"})", "invalid"},
      {R"({"jsonrpc":2.0,"id":1,"method":"m"})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1,"method":5})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"m"})", "invalid"},
      {R"({"jsonrpc":"2.0","id":9223372036854775808,"method":"m"})", "invalid"},
      {R"({"jsonrpc":"2.0","id":null,"method":"m"})", "invalid"},
      {R"({"jsonrpc":"2.0","id":[1],"method":"m"})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1,"result":1,"error":{"code":1,"message":"m"}})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":"1","message":"m"}})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":1}})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":1.5,"message":"m"}})", "invalid"},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":99999999999,"message":"m"}})", "invalid"},
      {R"({"jsonrpc":"2.0","result":1})", "invalid"},
      // not JSON
      {"", "unparsable"},
      {"{", "unparsable"},
      {R"({"jsonrpc":"2.0","method":"n"} x)", "unparsable"},
      {"{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}", "unparsable"}, // ill-formed UTF-8
      {"\xEF\xBB\xBF{}", "invalid"},                               // a BOM is skipped
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(describe(jsonrpc::decode(text)), expected) << text;
  }
}

TEST(JsonRpc, NestingLimit) {
  EXPECT_EQ(lsp::limits::max_json_depth, 512u);
  auto nested = [](std::size_t depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
  };
  EXPECT_FALSE(lsp::nesting_exceeds(nested(512, '[', ']'), 512));
  EXPECT_TRUE(lsp::nesting_exceeds(nested(513, '[', ']'), 512));
  EXPECT_TRUE(lsp::nesting_exceeds(std::string(100000, '['), 512)); // unbalanced, still refused
  // Brackets inside strings, also after escaped quotes and backslashes, do not count.
  EXPECT_FALSE(lsp::nesting_exceeds("[\"" + std::string(600, '[') + "\"]", 512));
  EXPECT_FALSE(lsp::nesting_exceeds("[\"\\\"" + std::string(600, '{') + "\"]", 512));
  EXPECT_TRUE(lsp::nesting_exceeds("[\"\\\\\"" + std::string(600, '[') + "]", 512));
  // Mixed arrays and objects count together; closers bring the depth back.
  std::string mixed;
  for (int i = 0; i < 256; ++i)
    mixed += "{\"a\":[";
  for (int i = 0; i < 256; ++i)
    mixed += "]}";
  EXPECT_FALSE(lsp::nesting_exceeds(mixed + mixed, 512));
  EXPECT_TRUE(lsp::nesting_exceeds("[" + mixed + "]", 512));

  EXPECT_TRUE(std::holds_alternative<jsonrpc::Invalid>(jsonrpc::decode(nested(512, '[', ']'))));
  EXPECT_TRUE(std::holds_alternative<jsonrpc::Unparsable>(jsonrpc::decode(nested(513, '[', ']'))));
  EXPECT_TRUE(
      std::holds_alternative<jsonrpc::Unparsable>(jsonrpc::decode(std::string(1'000'000, '['))));
}

// `body` decoded as the reader decodes a body that arrives in pieces: the pass reads on after
// each piece, the pieces ending at `ends` (increasing offsets), in one buffer that never moves.
std::optional<json> decode_in_pieces(const std::string& body,
                                     const std::vector<std::size_t>& ends) {
  lsp::BodyPass pass;
  std::string in;
  in.reserve(body.size());
  for (std::size_t end : ends) {
    in.append(body, in.size(), end - in.size());
    pass.advance(in.data(), in.size(), body.size());
  }
  in.append(body, in.size());
  return std::move(pass).finish(std::move(in));
}

// Every way of cutting `body` in two, and one byte at a time.
std::vector<std::vector<std::size_t>> every_cut(const std::string& body) {
  std::vector<std::vector<std::size_t>> cuts;
  std::vector<std::size_t> bytes;
  for (std::size_t k = 0; k <= body.size(); ++k) {
    cuts.push_back({k});
    bytes.push_back(k);
  }
  cuts.push_back(std::move(bytes));
  return cuts;
}

// The server's decode of `body` is the JSON library's own reading: the same value, or a refusal
// where the library refuses it; also when the body is decoded while it arrives, cut at `cuts`.
void expect_read_as_the_library_reads(const std::string& body,
                                      const std::vector<std::vector<std::size_t>>& cuts = {}) {
  const auto expected = json::parse(body, nullptr, false);
  const auto check = [&](const std::optional<json>& parsed, const std::string& how) {
    if (expected.is_discarded()) {
      EXPECT_FALSE(parsed) << how << body;
    } else {
      ASSERT_TRUE(parsed) << how << body;
      EXPECT_EQ(*parsed, expected) << how << body;
    }
  };
  check(lsp::parse_json(body), "whole: ");
  for (const auto& ends : cuts)
    check(decode_in_pieces(body, ends), "in " + std::to_string(ends.size() + 1) +
                                            " pieces, the first " + std::to_string(ends.front()) +
                                            " bytes: ");
}

// Strings of 256 bytes and more are decoded apart from the rest, the longest of them into the
// body's own buffer: whatever their order, escapes and faults, the value is the library's.
TEST(JsonRpc, LongStringsDecodeAsTheLibraryDoes) {
  const std::string pad(300, 'x');
  const std::string escapes = R"(a\nb\"c\\d\/e\u00e9\ud83d\ude00\t)";
  const std::vector<std::string> bodies = {
      // the longest string first, last, between others; escapes at its start, middle and end
      "{\"a\":\"" + escapes + pad + pad + "\",\"b\":\"" + pad + escapes + "\"}",
      "{\"a\":\"" + pad + escapes + "\",\"b\":[1,\"" + pad + pad + escapes + "\"]}",
      "[\"" + pad + "\",\"" + escapes + pad + pad + escapes + "\",\"" + pad + "\",\"k\"]",
      "{\"" + pad + "\":\"" + escapes + pad + "\"}", // a long key
      "[\"" + std::string(256, 'y') + "\",\"" + std::string(255, 'z') + "\"]",
      "[\"" + pad + "caf\xc3\xa9\"]", // raw UTF-8
      // faults in the longest string and in a shorter one
      "[\"" + pad + pad + "\\q\",\"" + pad + "\"]",
      "[\"" + pad + pad + "\",\"" + pad + "\\ud800\"]",
      "[\"" + pad + pad + "\x01\",\"" + pad + "\"]",
      "[\"" + pad + "\xff\",\"" + pad + pad + "\"]",
      "[\"" + pad + pad + "\",\"" + pad + "\"", // unclosed array after them
      // short strings with escaped quotes and brackets between long ones, nesting past the limit
      "[\"" + pad + "\",\"a\\\"]{\",{\"b\\\\\":\"" + pad + pad + "\"},\"[\"]",
      "{\"a\":[\"" + pad + "\"," + std::string(520, '[') + "\"" + pad + "\"]}",
  };
  for (const auto& body : bodies)
    expect_read_as_the_library_reads(body, every_cut(body));
}

// The long strings are read sixteen or eight bytes at a time, decoded behind the reading in the
// same buffer: each kind of byte that stops a block (an escape, a quote, a UTF-8 sequence, a raw
// control character, a broken sequence) at every place across a few blocks, in strings just
// below, at and above the length from which they are decoded apart, and in the string that is
// not the longest or not the first, must read as the library reads it.
TEST(JsonRpc, LongStringsDecodeAsTheLibraryDoesAtEveryOffset) {
  const std::vector<std::string> stops = {"\\n",
                                          "\\\"",
                                          "\\u00e9",
                                          "\\ud83d\\ude00",
                                          "caf\xc3\xa9",
                                          "\xf0\x9f\x98\x80",
                                          "\\u0041\\u07ff",
                                          "\x1f",
                                          "\xc3",
                                          "\\u12",
                                          "\\",
                                          "\\ud800x",
                                          "\xe2\x82",
                                          "\\/\\b",
                                          "\\f\\r\\t\\\\"};
  for (const auto& stop : stops) {
    for (std::size_t before : {240u, 250u, 255u, 256u, 270u}) {
      for (std::size_t at = 0; at < 40; ++at) {
        const std::string value = std::string(before - at, 'x') + stop + std::string(at, 'y');
        const std::string shorter(300, 'z');
        const std::vector<std::string> bodies = {
            "[\"" + value + "\"]",                                         // alone
            "{\"a\":\"" + shorter + "\",\"b\":\"" + value + value + "\"}", // longest second
            "[\"" + value + "\",\"" + shorter + shorter + "\",1]",         // longest after it
            "[\"" + value,                                                 // never closed
        };
        for (const auto& body : bodies) {
          // One byte at a time: the pass stops and resumes before every byte.
          std::vector<std::size_t> bytes(body.size());
          std::iota(bytes.begin(), bytes.end(), std::size_t{0});
          expect_read_as_the_library_reads(body, {bytes});
        }
      }
    }
  }
}

TEST(JsonRpc, OutgoingTexts) {
  EXPECT_EQ(jsonrpc::result_text(lsp::RequestId{std::int64_t{1}}, nullptr),
            R"({"id":1,"jsonrpc":"2.0","result":null})");
  EXPECT_EQ(jsonrpc::result_text(lsp::RequestId{std::string("a")}, json{{"x", 1}}),
            R"({"id":"a","jsonrpc":"2.0","result":{"x":1}})");
  // A result written ahead as text goes out byte for byte, in the same envelope: the escape and
  // the spacing stay as written, where a dump of the parsed value would change both.
  EXPECT_EQ(jsonrpc::result_text(lsp::RequestId{std::int64_t{7}},
                                 lsp::JsonText::written(R"([{"a":"\u00e9"}, 2.50])")),
            R"({"id":7,"jsonrpc":"2.0","result":[{"a":"\u00e9"}, 2.50]})");
  EXPECT_EQ(jsonrpc::error_text(std::nullopt, lsp::parse_error()),
            R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})");
  EXPECT_EQ(jsonrpc::error_text(lsp::RequestId{std::int64_t{5}}, lsp::request_cancelled()),
            R"({"error":{"code":-32800,"message":"Canceled"},"id":5,"jsonrpc":"2.0"})");
  EXPECT_EQ(jsonrpc::request_text(lsp::RequestId{std::int64_t{0}}, "client/registerCapability",
                                  json{{"registrations", json::array()}}),
            R"({"id":0,"jsonrpc":"2.0","method":"client/registerCapability",)"
            R"("params":{"registrations":[]}})");
  EXPECT_EQ(jsonrpc::notification_text("n", nullptr), R"({"jsonrpc":"2.0","method":"n"})");
  // Invalid UTF-8 in a value built by code never makes the dump fail.
  EXPECT_EQ(jsonrpc::notification_text("n", json{{"t", "a\xff"}}),
            "{\"jsonrpc\":\"2.0\",\"method\":\"n\",\"params\":{\"t\":\"a\xEF\xBF\xBD\"}}");
}

// A written result becomes the message without its text being copied: with room to spare, the
// message is the handler's own buffer; without, it is still whole.
TEST(JsonRpc, WrittenResultKeepsItsBuffer) {
  std::string text = R"({"items":[1,2,3]})";
  text.reserve(4096);
  const char* const buffer = text.data();
  const std::string message = jsonrpc::result_text(lsp::RequestId{std::string("long-id")},
                                                   lsp::JsonText::written(std::move(text)));
  EXPECT_EQ(message, R"({"id":"long-id","jsonrpc":"2.0","result":{"items":[1,2,3]}})");
  EXPECT_EQ(message.data(), buffer);

  std::string tight = "[]";
  tight.shrink_to_fit();
  EXPECT_EQ(jsonrpc::result_text(lsp::RequestId{std::int64_t{-3}},
                                 lsp::JsonText::written(std::move(tight))),
            R"({"id":-3,"jsonrpc":"2.0","result":[]})");
}

// Only a text someone vouches for goes out unread. A string, or a JSON value that merely looks
// like a written result (an object with one string member, a binary value), is an ordinary
// value and is written as the JSON layer writes it.
static_assert(!std::is_constructible_v<lsp::JsonText, std::string>);
static_assert(!std::is_convertible_v<std::string, lsp::JsonText>);
static_assert(!std::is_copy_constructible_v<lsp::JsonText>);

TEST(JsonRpc, OnlyAWrittenTextGoesOutUnread) {
  EXPECT_EQ(jsonrpc::result_text(lsp::RequestId{std::int64_t{1}}, std::string("[1, 2]")),
            R"({"id":1,"jsonrpc":"2.0","result":"[1, 2]"})");
  EXPECT_EQ(jsonrpc::result_text(lsp::RequestId{std::int64_t{2}}, json{{"\xff", "[1]"}}),
            "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{\"\xEF\xBF\xBD\":\"[1]\"}}");
  EXPECT_EQ(jsonrpc::result_text(lsp::RequestId{std::int64_t{3}},
                                 json::binary(json::binary_t::container_type{'[', '0', ']'})),
            R"({"id":3,"jsonrpc":"2.0","result":{"bytes":[91,48,93],"subtype":null}})");
}

#ifndef NDEBUG
// Where assertions are on (the debug and sanitizer builds), a writer that breaks its promise is
// stopped when it hands its text over, not after the client received a broken message.
TEST(JsonRpcDeathTest, AWrittenTextThatIsNoJsonValueIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* bad : {"", "[1,", "{\"a\":1} {}", "[\"\xff\"]", "nul"})
    EXPECT_DEATH((void)lsp::JsonText::written(bad), "one valid JSON value") << bad;
}
#endif

TEST(JsonRpc, ErrorTable) {
  const std::vector<std::pair<lsp::ResponseError, lsp::ResponseError>> cases = {
      {lsp::parse_error(), {-32700, "Parse error"}},
      {lsp::invalid_request(), {-32600, "Invalid request"}},
      {lsp::method_not_found(), {-32601, "Method not found"}},
      {lsp::missing_params(), {-32602, "Missing params field"}},
      {lsp::invalid_params("bad x"), {-32602, "bad x"}},
      {lsp::internal_error(), {-32603, "Internal error"}},
      {lsp::server_not_initialized(), {-32002, "Server not initialized"}},
      {lsp::request_cancelled(), {-32800, "Canceled"}},
  };
  for (const auto& [got, want] : cases)
    EXPECT_EQ(got, want) << want.message;
}

} // namespace
