// kavex_yaml: a YAML language server. The editor starts it and talks LSP over standard input and
// output; it reads no arguments and no environment of its own.
#include <malloc.h>

#include <memory>

#include "http/client.hpp"
#include "lsp/stdio.hpp"
#include "server/methods.hpp"

namespace {

// Every edit loads the whole text again, and touching fresh pages is very expensive on the
// machines this runs on. Keep freed blocks in the process so the next parse reuses them: no
// block comes from its own mmap (glibc would map, fault in and unmap a large file's text and
// message bodies anew on every edit), and no trimming below 512 MiB. One arena for every
// thread: another thread's arena holds at most 64 MiB per heap and, without mmap, could not
// serve a large message body; the threads besides the protocol's allocate little.
void keep_freed_memory() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_MAX, 0);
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
