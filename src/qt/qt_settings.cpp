/*
 * Keeps named texts in QSettings, converting between UTF-8 and QString on the way in and out.
 */
#include "qt/qt_settings.h"

#include "qt/qt_text.h"

namespace kestrel::qt {

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Kestrel"), QStringLiteral("Kestrel"))) {
}

std::optional<std::string> QtSettingsStore::Read(std::string_view name) const {
  const QString key = ToQString(name);
  // Tells a missing key (nullopt) from a stored empty text.
  if (!settings_->contains(key)) return std::nullopt;
  return ToUtf8(settings_->value(key).toString());
}

void QtSettingsStore::Write(std::string_view name, std::string_view value) {
  settings_->setValue(ToQString(name), ToQString(value));
  // Writes the change out now instead of at a later pass of the event loop.
  settings_->sync();
}

}  // namespace kestrel::qt
