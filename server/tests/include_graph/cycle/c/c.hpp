// Fixture: a cycle between a module's folder and its subfolder (c <-> c/inner).
#include "c/inner/inner.hpp"
