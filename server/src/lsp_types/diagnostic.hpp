// The LSP Diagnostic and the one way the server builds its own: a string code, the source
// "kavex-yaml", a plain-text message, and no description, related information or data.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lsp_types/basic.hpp"

namespace lsp_types {

enum class DiagnosticSeverity : std::uint8_t { Error = 1, Warning = 2, Information = 3, Hint = 4 };

enum class DiagnosticTag : std::uint8_t { Unnecessary = 1, Deprecated = 2 };

/// A diagnostic's text: a fixed text of the program (no allocation: a check's fixed message, the
/// source, a repeated message kept by `interned`) or owned bytes (a message built from the
/// document). 16 bytes, as a diagnostics list of a large text holds many. Compares, orders and
/// converts to std::string_view as its text.
class FixedOrOwnedText {
public:
  FixedOrOwnedText() noexcept = default;
  /// Owns a copy of `text`.
  FixedOrOwnedText(const std::string& text) { own(text); }
  /// Owns a copy of `text` (a character pointer may point anywhere, so it is never kept).
  FixedOrOwnedText(const char* text) { own(text); }
  /// Refers to `text`, which must live as long as the program (a literal or a constant).
  static FixedOrOwnedText fixed(std::string_view text) noexcept {
    FixedOrOwnedText t;
    t.chars_ = text.data();
    t.size_ = text.size();
    return t;
  }
  /// Owns the concatenation of `parts`, allocated once at its exact size.
  static FixedOrOwnedText joined(std::initializer_list<std::string_view> parts);
  /// The concatenation of `parts` as a fixed text kept once for the process: for a text that
  /// many diagnostics repeat (a message that names a key or a tag). A large manifest's checks
  /// name the same few keys hundreds of thousands of times, and a heap string each cost more
  /// time and memory than the checks. What the process keeps is bounded; past the bound, and
  /// for a long text, the text is owned as by `joined`.
  static FixedOrOwnedText interned(std::initializer_list<std::string_view> parts);

  FixedOrOwnedText(const FixedOrOwnedText& other) {
    if (other.is_fixed()) {
      chars_ = other.chars_;
      size_ = other.size_;
    } else {
      own(other.view());
    }
  }
  FixedOrOwnedText(FixedOrOwnedText&& other) noexcept
      : chars_(std::exchange(other.chars_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  FixedOrOwnedText& operator=(const FixedOrOwnedText& other) {
    if (this != &other)
      *this = FixedOrOwnedText(other);
    return *this;
  }
  FixedOrOwnedText& operator=(FixedOrOwnedText&& other) noexcept {
    if (this != &other) {
      release();
      chars_ = std::exchange(other.chars_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~FixedOrOwnedText() { release(); }

  std::string_view view() const noexcept { return {chars_, size_ & ~owned_bit}; }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  bool is_fixed() const noexcept { return (size_ & owned_bit) == 0; }
  bool empty() const noexcept { return view().empty(); }
  std::size_t size() const noexcept { return view().size(); }
  std::size_t find(std::string_view part, std::size_t from = 0) const noexcept {
    return view().find(part, from);
  }

  friend bool operator==(const FixedOrOwnedText& a, const FixedOrOwnedText& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const FixedOrOwnedText& a, std::string_view b) noexcept {
    return a.view() == b;
  }
  friend bool operator==(const FixedOrOwnedText& a, const std::string& b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const FixedOrOwnedText& a, const char* b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const FixedOrOwnedText& a,
                                          const FixedOrOwnedText& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::ostream& operator<<(std::ostream& out, const FixedOrOwnedText& text);

private:
  /// Set in `size_` when `chars_` was allocated here (no text is that long).
  static constexpr std::size_t owned_bit = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

  void own(std::string_view text);
  void release() noexcept {
    if (!is_fixed())
      delete[] chars_;
  }

  const char* chars_ = "";
  std::size_t size_ = 0;
};

/// A diagnostic code as the protocol allows it: a number or a string. The server's own are
/// always strings; numbers only arrive from the editor (code-action requests echo diagnostics).
using DiagnosticCode = std::variant<std::int64_t, std::string>;

inline constexpr std::string_view diagnostic_source = "kavex-yaml";

struct Diagnostic {
  Range range;
  std::optional<DiagnosticSeverity> severity;
  std::optional<DiagnosticCode> code;
  std::optional<FixedOrOwnedText> source;
  FixedOrOwnedText message;
  std::optional<std::vector<DiagnosticTag>> tags;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;

  /// The code when it is a string, else the empty text (what suppression compares against).
  std::string_view code_text() const;
};

/// A diagnostic of the server's own: severity, string code, source "kavex-yaml", message. A
/// fixed message (`FixedOrOwnedText::fixed`) and a code of up to 15 bytes cost no allocation.
Diagnostic make_diagnostic(Range range, DiagnosticSeverity severity, std::string code,
                           FixedOrOwnedText message);

/// Room for `count` diagnostics in `list` (`large_memory::reserve_room`: a large text's list is
/// laid out for its fresh pages). Every large list grows through here (`add_diagnostic`,
/// `append_diagnostics`), and the lint asks again with the count it is about to write once it
/// has counted. `sure`: how many of the `count` (from the list's start) are sure to be written.
void reserve_diagnostics(std::vector<Diagnostic>& list, std::size_t count, std::size_t sure = 0);

/// `list.push_back(diagnostic)`, growing through `reserve_diagnostics`.
inline void add_diagnostic(std::vector<Diagnostic>& list, Diagnostic diagnostic) {
  if (list.size() == list.capacity())
    reserve_diagnostics(list, list.size() < 8 ? 8 : 2 * list.size());
  list.push_back(std::move(diagnostic));
}

/// Moves `more` to the end of `to` (taking the whole list when `to` is empty and has no more
/// room than `more`): how the steps of a run join their lists without copying a diagnostic.
void append_diagnostics(std::vector<Diagnostic>& to, std::vector<Diagnostic> more);

/// An empty list with the room of a large list freed before (`share_diagnostics`), else an empty
/// list. A text's diagnostics list is about as long edit after edit; grown anew each time, its
/// fresh pages cost more than the checks that fill it, so the largest freed list's storage is
/// kept (one at a time) for the next run to fill.
std::vector<Diagnostic> reuse_diagnostics_storage();

/// `list` as an immutable shared list whose storage, once the last owner lets it go, is kept
/// for `reuse_diagnostics_storage` when it is large (its diagnostics are destroyed there, by the
/// run that takes the room, not by the thread that lets the list go).
std::shared_ptr<const std::vector<Diagnostic>> share_diagnostics(std::vector<Diagnostic> list);

/// Members in the protocol's order; absent optionals are left out.
nlohmann::json to_json(const Diagnostic& diagnostic);
nlohmann::json to_json(const std::vector<Diagnostic>& diagnostics);

/// Reads a diagnostic the editor sent back. Absent when "range" or "message" is missing or a
/// member has the wrong type; unknown members are ignored.
std::optional<Diagnostic> diagnostic_from_json(const nlohmann::json& value);

} // namespace lsp_types
