// A check that reaches up to the snapshot on its own floor instead of taking the documents.
#pragma once
#include "document_store/snapshot.hpp"
