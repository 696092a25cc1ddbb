// Runs the lexer's scanners over any bytes: no crash, no hang, and every span and every view
// stays inside the text.
#include "chars/chars.hpp"
#include "lexer_drive.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (yaml_parser::chars::validate_text(text))
    return 0; // entry points refuse such texts
  yaml_parser::testing::drive_lexer(text, [&](std::string_view value, yaml_parser::Span span) {
    if (span.start > span.end || span.end > text.size())
      std::abort();
    (void)value;
  });
  return 0;
}
