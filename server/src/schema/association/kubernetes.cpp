// Filled in by its owner; declared in kubernetes.hpp.
#include "schema/association/kubernetes.hpp"
