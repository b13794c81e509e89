#pragma once

#include <functional>

namespace kestrel {

// Long work says that it is still going, so that a window can keep painting and show its busy
// bar while a command runs that sets no status for a while (opening, writing a fullflash out).
// Reading and writing files beat after each system call. The beat belongs to the thread that
// set it: work on other threads beats nothing, and a beat that does work of its own (painting a
// window that reads a file) is not called again from within itself. errno stays as it was.
void WorkBeat();

// Sets the calling thread's beat for its lifetime; the one set before it comes back afterwards.
class ScopedWorkBeat {
 public:
  explicit ScopedWorkBeat(std::function<void()> beat);
  ~ScopedWorkBeat();
  ScopedWorkBeat(const ScopedWorkBeat&) = delete;
  ScopedWorkBeat& operator=(const ScopedWorkBeat&) = delete;

 private:
  std::function<void()> beat_;
  const std::function<void()>* previous_;
};

}  // namespace kestrel
