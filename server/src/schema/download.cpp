// Filled in by its owner; declared in download.hpp.
#include "schema/download.hpp"
