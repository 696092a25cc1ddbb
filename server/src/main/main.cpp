// kavex_yaml: a YAML language server. The editor starts it and talks LSP over standard input and
// output; it reads no arguments and no environment of its own.
#include <malloc.h>

#include <memory>

#include "http/client.hpp"
#include "lsp/stdio.hpp"
#include "server/methods.hpp"

namespace {

// Every edit loads the whole text again, and touching fresh pages is very expensive on the
// machines this runs on. Keep freed blocks in the process (no mmap for blocks below 32 MiB, the
// largest threshold glibc accepts, and no trimming below 512 MiB) so the next parse reuses them.
void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

} // namespace

int main() {
  keep_freed_memory();
  // libcurl's process-wide set-up must run before any thread starts (downloads run on the
  // blocking pool). A failure here only means every later download fails, silently.
  http::initialize();
  return lsp::serve_stdio([](lsp::Client client, lsp::Runtime runtime) {
    return server::make_method_table(std::make_shared<server::Backend>(std::move(client), runtime));
  });
}
