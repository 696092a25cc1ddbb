// The settings part of the server state: the record in force, the warning about a record that
// `initialize` refused (said once the client can hear it) and what the client said it takes.
// Touched only on the protocol thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "server/settings.hpp"

namespace server {

class CurrentSettings {
public:
  /// The record in force: the defaults until `initialize` or a configuration change sets one.
  const Settings& get() const { return settings_; }
  /// Replaces the record as a whole; takes effect for the next operation that reads it.
  void replace(Settings settings) { settings_ = std::move(settings); }

  /// Keeps why the settings of `initialize` were refused until `take_startup_warning`.
  void hold_startup_warning(std::string warning) { startup_warning_ = std::move(warning); }
  std::optional<std::string> take_startup_warning() { return std::exchange(startup_warning_, {}); }

  /// Whether the client said it takes a dynamic registration of watched files.
  bool register_watchers = false;

private:
  Settings settings_ = Settings::defaults();
  std::optional<std::string> startup_warning_;
};

} // namespace server
