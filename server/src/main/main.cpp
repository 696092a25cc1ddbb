// kavex_yaml: a YAML language server. The editor starts it and talks LSP over standard input and
// output; it reads no arguments and no environment of its own.
#include <memory>

#include "lsp/stdio.hpp"
#include "server/methods.hpp"

int main() {
  return lsp::serve_stdio([](lsp::Client client, lsp::Runtime runtime) {
    return server::make_method_table(std::make_shared<server::Backend>(std::move(client), runtime));
  });
}
