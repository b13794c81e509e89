#include "core/command.h"

#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "core/errors.h"
#include "core/file_io.h"

namespace kestrel {

namespace {

constexpr const char* kFileFailure = "Ошибка при работе с файлом ";
constexpr const char* kNoMemory = "Недостаточно памяти";
constexpr const char* kInternalFailure = "Внутренняя ошибка программы";

}  // namespace

Outcome RunCommand(AppContext& ctx, const std::function<Outcome()>& body) {
  return RunCommand(ctx.seam, body);
}

Outcome RunCommand(UserSeam& seam, const std::function<Outcome()>& body) {
  // Our own errors carry their message; anything else the standard library throws still ends
  // the command with a message instead of ending the program.
  try {
    return body();
  } catch (const KestrelError& error) {
    seam.ShowMessage(error.what());
  } catch (const std::filesystem::filesystem_error& error) {
    seam.ShowMessage(kFileFailure + PathText(error.path1()));
  } catch (const std::bad_alloc&) {
    seam.ShowMessage(kNoMemory);
  } catch (const std::exception&) {
    seam.ShowMessage(kInternalFailure);
  }
  return Outcome::kStopped;
}

bool RunExclusively(bool& running, const std::function<void()>& work) {
  if (running) return false;
  running = true;
  try {
    work();
  } catch (...) {
    running = false;
    throw;
  }
  running = false;
  return true;
}

}  // namespace kestrel
