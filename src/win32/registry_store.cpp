/*
 * Keeps settings as strings under one key of the current user. Each call opens the key anew, and
 * failure is quiet: a read gives nothing, a write is dropped.
 */
#include "win32/registry_store.h"

#include <vector>

#include "win32/win32_text.h"

namespace kestrel::win32 {

std::optional<std::string> RegistryStore::Read(std::string_view name) const {
  const std::wstring value = Widen(name);
  DWORD bytes = 0;
  // Asks for the size alone; a value of another type fails here and reads as missing.
  if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                   &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                   text.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // Stops at the first null, dropping the spare characters.
  return Narrow(std::wstring(text.data()));
}

void RegistryStore::Write(std::string_view name, std::string_view value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;  // nothing is kept then; the window works all the same
  }
  const std::wstring text = Widen(value);
  // The size is in bytes and counts the closing null: "abc" takes 8.
  RegSetValueExW(key, Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

}  // namespace kestrel::win32
