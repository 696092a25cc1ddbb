// The decorator requests: document links, document colors with their presentations, and the
// schema code lens. Each copies out what it needs from `Backend` (the stored snapshot, the
// settings, the schema association) and calls the plain functions of `decorators`.
#pragma once

#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "server/params.hpp"

namespace server {

class Backend;

/// The links of an open document's loaded documents; null when there are none.
asio::awaitable<nlohmann::json> document_link(std::shared_ptr<Backend> backend,
                                              DecoratorParams params);
/// The colors of an open document; always a list: empty when switched off by
/// `colorDecorators`, for a document that is not open and for a text that did not load.
asio::awaitable<nlohmann::json> document_color(std::shared_ptr<Backend> backend,
                                               DecoratorParams params);
/// The three presentations of the color; always a list.
asio::awaitable<nlohmann::json> color_presentation(std::shared_ptr<Backend> backend,
                                                   ColorPresentationParams params);
/// One lens naming the associated schema; null without association.
asio::awaitable<nlohmann::json> code_lens(std::shared_ptr<Backend> backend, DecoratorParams params);

} // namespace server
