#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/command.h"
#include "win32/layout.h"

namespace kestrel::win32 {

using CommandFunction = Outcome (*)(AppContext&);

struct Twips {
  int left, top, width, height;
};

// One control of a form: its name, kind, caption and place in twips within the client area.
// A control with a command runs it when clicked.
struct FormControl {
  const char* name;
  ControlKind kind;
  const char* caption;
  Twips twips;
  CommandFunction command = nullptr;
  bool seen = true;  // false for controls placed outside the client area
};

struct Form {
  const char* name;
  const char* caption;
  int clientWidth, clientHeight;          // twips
  std::span<const FormControl> controls;  // in focus order
};

struct MenuEntry {
  const char* name;
  const char* caption;
};

struct MenuCommand {
  const char* menu;  // name of its MenuEntry
  const char* name;
  const char* caption;
  CommandFunction command;
};

const Form& MainForm();
// The main window's caption: "Kestrel" and the version.
const std::string& MainCaption();
const Form& ModelForm();
std::span<const MenuEntry> Menus();
std::span<const MenuCommand> MenuCommands();

}  // namespace kestrel::win32
