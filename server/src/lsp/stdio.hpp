// The process side of the framework: standard input and output as the server's source and sink,
// and the whole serving run that the executable's main calls. Reading is one blocking thread
// (stdin may be a file or /dev/null, which cannot be polled), writing another.
#pragma once

#include "lsp/client.hpp"
#include "lsp/method_table.hpp"
#include "lsp/runtime.hpp"

#include <functional>

namespace lsp {

/// Builds the method table once the client handle and the run time exist.
using MethodsFactory = std::function<MethodTable(Client client, Runtime runtime)>;

/// Serves the protocol on file descriptors 0 and 1 until the input ends or `exit` comes, then
/// returns the exit status. First reopens any of fds 0-2 that is closed on /dev/null (so the
/// run time's own descriptors never take them) and ignores SIGPIPE (a client that goes away must
/// not kill the process). Returns 0, or 1 after writing "Failed building the Runtime: <error>"
/// to standard error when the run time cannot be built. Waits for blocking work still running
/// and for all output to be written; returns without waiting for input, so a client that keeps
/// stdin open after `exit` does not keep the process alive.
int serve_stdio(const MethodsFactory& make_methods);

/// Asks for a pipe buffer of `bytes` on `fd` when it is a pipe whose buffer is smaller; true when
/// the buffer holds at least `bytes` afterwards. The system's default (64 KiB) makes a large text
/// cross in hundreds of turns, each a switch between writer and reader that costs more than the
/// copy on the machines the server runs on. Refused sizes (past the system's limit for an
/// unprivileged process) and descriptors that are no pipe are left as they are.
bool widen_pipe_buffer(int fd, int bytes);

} // namespace lsp
