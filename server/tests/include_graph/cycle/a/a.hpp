// Fixture: module "a" includes "b", which includes "a" back through another file.
#include "b/b.hpp"
