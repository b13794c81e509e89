#include "core/work_beat.h"

#include <cerrno>
#include <utility>

namespace kestrel {

namespace {

thread_local const std::function<void()>* current = nullptr;
thread_local bool beating = false;

}  // namespace

void WorkBeat() {
  if (!current || beating) return;
  // The caller looks at errno of the system call just made, after the beat.
  const int error = errno;
  beating = true;
  struct Done {
    int error;
    ~Done() {
      beating = false;
      errno = error;
    }
  } done{error};
  (*current)();
}

ScopedWorkBeat::ScopedWorkBeat(std::function<void()> beat)
    : beat_(std::move(beat)), previous_(current) {
  current = &beat_;
}

ScopedWorkBeat::~ScopedWorkBeat() { current = previous_; }

}  // namespace kestrel
