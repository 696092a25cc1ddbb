/*
 * Stores handlers by method name in two separate maps, so a request and a notification may share a
 * name, and hands out pointers to the stored entries.
 */
#include "lsp/method_table.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace lsp {

void MethodTable::on_request(std::string method, Params params, RequestHandler handler) {
  requests_.insert_or_assign(std::move(method), RequestEntry{params, std::move(handler)});
}

void MethodTable::on_notification(std::string method, Params params, NotificationHandler handler) {
  notifications_.insert_or_assign(std::move(method), NotificationEntry{params, std::move(handler)});
}

const MethodTable::RequestEntry* MethodTable::find_request(std::string_view method) const {
  // The transparent hash and equality allow lookup by string_view without building a string.
  // Adding other methods later leaves returned pointers valid.
  auto it = requests_.find(method);
  return it == requests_.end() ? nullptr : &it->second;
}

const MethodTable::NotificationEntry*
MethodTable::find_notification(std::string_view method) const {
  auto it = notifications_.find(method);
  return it == notifications_.end() ? nullptr : &it->second;
}

} // namespace lsp
