// Fixture: closes the cycle a -> b -> a from a .cpp, which counts as much as a header; the
// includes of files outside the root (the parser, the standard library) are no edges.
#include "a/a.hpp"
#include "yaml_parser/node.hpp"
#include <vector>
