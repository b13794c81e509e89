#pragma once

#include <QRect>
#include <span>

#include "core/command.h"

namespace kestrel::qt {

using CommandFunction = Outcome (*)(AppContext&);

// The menus of the menu bar, in their order; the About item follows them.
struct MenuEntry {
  const char* objectName;
  const char* caption;
};

// A menu item that runs a command, in the order of its menu. The Exit item of the File menu
// belongs to the window and follows the File menu's commands.
struct MenuCommand {
  const char* menu;  // objectName of its MenuEntry
  const char* objectName;
  const char* caption;
  CommandFunction command;
};

struct ButtonCommand {
  const char* objectName;
  const char* caption;
  QRect twips;
  CommandFunction command;
};

std::span<const MenuEntry> Menus();
std::span<const MenuCommand> MenuCommands();
std::span<const ButtonCommand> ButtonCommands();  // in focus order

}  // namespace kestrel::qt
