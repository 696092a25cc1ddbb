// kavex_yaml: a YAML language server. The editor starts it and talks LSP over standard input and
// output; it reads no arguments and no environment of its own.
#include <malloc.h>

#include <functional>
#include <memory>

#include <yaml_parser/node_arena.hpp>

#include "http/client.hpp"
#include "lsp/large_buffer.hpp"
#include "lsp/stdio.hpp"
#include "server/methods.hpp"

namespace {

// Every edit loads the whole text again, and touching fresh pages is very expensive on the
// machines this runs on. Keep freed blocks in the process so the next parse reuses them: only
// blocks of a text's size (message bodies, the text itself, a large publication) are mapped on
// their own, with huge pages (`lsp::reserve_large`), and go back to the system when freed; in
// the heap they would leave a hole that the next, slightly larger text cannot use. The fixed
// threshold also keeps glibc from raising it after such a block is freed. No trimming below
// 512 MiB. One arena for every thread: the threads besides the protocol's allocate little.
void keep_freed_memory() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(lsp::mapped_block_bytes));
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

} // namespace

int main() {
  keep_freed_memory();
  // libcurl's process-wide set-up must run before any thread starts (downloads run on the
  // blocking pool). A failure here only means every later download fails, silently.
  http::initialize();
  return lsp::serve_stdio([](lsp::Client client, lsp::Runtime runtime) {
    // A large text's first tree has its fresh pages brought in on the pool, beside the loader
    // (an edit's tree reuses pages that are in already).
    yaml_parser::NodeArena::set_prefetcher(runtime.post_to_pool());
    return server::make_method_table(std::make_shared<server::Backend>(std::move(client), runtime));
  });
}
