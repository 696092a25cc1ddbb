// Filled in by its owner; declared in url_policy.hpp.
#include "schema/url_policy.hpp"
