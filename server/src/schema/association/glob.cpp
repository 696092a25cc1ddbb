// Filled in by its owner; declared in glob.hpp.
#include "schema/association/glob.hpp"
