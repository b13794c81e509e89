#pragma once

#include <windows.h>

#include <string>

#include "front/kept_settings.h"

namespace kestrel::win32 {

// What the window keeps between runs, as string values of a key of HKEY_CURRENT_USER
// (Software\Kestrel, or another that a test gives).
class RegistryStore : public front::SettingsStore {
 public:
  explicit RegistryStore(std::wstring key = L"Software\\Kestrel") : key_(std::move(key)) {}
  std::optional<std::string> Read(std::string_view name) const override;
  void Write(std::string_view name, std::string_view value) override;

 private:
  std::wstring key_;
};

}  // namespace kestrel::win32
