// kavex_yaml: a YAML language server. The editor starts it and talks LSP over standard input and
// output; it reads no arguments and no environment of its own.
#include <functional>
#include <memory>

#include <yaml_parser/node_arena.hpp>

#include "http/client.hpp"
#include "large_memory/buffers.hpp"
#include "lsp/stdio.hpp"
#include "server/methods.hpp"

int main() {
  // Every edit loads the whole text again, and fresh pages are very expensive on the machines
  // this runs on: freed memory stays in the process for the next parse, and only blocks of a
  // text's size are mapped on their own and go back when freed.
  large_memory::keep_freed_memory();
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
