// Filled in by its owner; declared in catalog.hpp.
#include "schema/catalog.hpp"
