// The fixed limits of the LSP framework: how much untrusted input it accepts and how much work it
// keeps in flight. Each value says what happens when input reaches it.
#pragma once

#include <cstddef>

namespace lsp::limits {

/// Largest accepted "Content-Length", in bytes (256 MiB). A larger value is answered with
/// "Parse error" and ends the input stream: the body is never read or buffered.
inline constexpr std::size_t max_content_length = std::size_t{256} << 20;

/// Largest header block, in bytes, counted up to and including the blank line. A longer block is
/// answered with "Parse error" and ends the input stream (a peer sending endless header lines must
/// not grow memory without bound).
inline constexpr std::size_t max_header_block = 64 * 1024;

/// Deepest accepted nesting of JSON arrays and objects in a message body. A deeper body is
/// answered with "Parse error" without being parsed (the JSON library recurses on copies and
/// output); reading goes on with the next message.
inline constexpr std::size_t max_json_depth = 512;

/// Handler jobs in progress at once; further jobs wait in the queue.
inline constexpr std::size_t max_jobs_in_progress = 4;

/// Jobs waiting to start. While the queue holds this many, no input is read.
inline constexpr std::size_t max_queued_jobs = 100;

/// Bytes of outgoing messages handed to a paced writer and not yet written (1 MiB). Beyond it the
/// messages wait in the server, where an unsent "textDocument/publishDiagnostics" for a URI gives
/// way to a newer one. A single larger message is handed over when nothing else is in flight.
inline constexpr std::size_t output_window_bytes = std::size_t{1} << 20;

/// Bytes of outgoing messages waiting in the server (16 MiB). While more wait, no input is read:
/// nothing new is started that could add answers, so a client that reads slowly holds the
/// server's memory to what the jobs already admitted produce. Nothing is dropped for it; only
/// stale diagnostics are ever replaced.
inline constexpr std::size_t max_waiting_output_bytes = std::size_t{16} << 20;

} // namespace lsp::limits
