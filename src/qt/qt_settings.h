#pragma once

#include <QSettings>
#include <memory>

#include "front/kept_settings.h"

namespace kestrel::qt {

// What the window keeps between runs, in QSettings (the user's "Kestrel" settings, or the file
// a test gives).
class QtSettingsStore : public front::SettingsStore {
 public:
  QtSettingsStore();  // the user's settings of Kestrel
  explicit QtSettingsStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}
  std::optional<std::string> Read(std::string_view name) const override;
  void Write(std::string_view name, std::string_view value) override;

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace kestrel::qt
