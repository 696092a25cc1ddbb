#include "lsp/body_reader.hpp"

#include <utility>

namespace lsp {

std::optional<FrameError> BodyReader::feed(std::string_view bytes, std::vector<Body>& bodies) {
  const bool was_in_body = frames_.in_body();
  completed_.clear();
  const auto error = frames_.feed(bytes, completed_);
  // The first body completed is the one the pass read on in, when one was being read before.
  for (std::size_t k = 0; k < completed_.size(); ++k)
    bodies.emplace_back(std::move(completed_[k]),
                        k == 0 && was_in_body ? std::move(pass_) : BodyPass());
  if (!completed_.empty())
    pass_ = BodyPass();
  if (std::string* body = frames_.body_so_far())
    pass_.advance(*body);
  return error;
}

} // namespace lsp
