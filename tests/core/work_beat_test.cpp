#include "core/work_beat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "core/file_io.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

// Reading and writing a file beat the thread's beat; a beat inside a beat, another thread's
// work and the time after the beat's scope beat nothing, and errno stays as the call left it.
TEST(WorkBeatTest, FileCallsBeatTheThreadsOwnBeatOnly) {
  const testing::TempDir dir;
  const auto file = dir / "файл.bin";
  const auto painted = dir / "картинка.bin";
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  WriteNewFile(painted, bytes, sizeof bytes);
  int beats = 0;
  int inner = 0;
  {
    const ScopedWorkBeat outer([&] { ++inner; });
    {
      const ScopedWorkBeat beat([&] {
        ++beats;
        ReadWholeFile(painted);  // as a window's painting may read
        errno = EINTR;
      });
      WriteNewFile(file, bytes, sizeof bytes);
      const int afterWrite = beats;
      EXPECT_GT(afterWrite, 0);
      ReadWholeFile(file);
      EXPECT_GT(beats, afterWrite);

      const int before = beats;
      std::thread([&] { ReadWholeFile(file); }).join();
      EXPECT_EQ(beats, before);

      errno = ENOENT;
      WorkBeat();
      EXPECT_EQ(errno, ENOENT);
    }
    EXPECT_EQ(inner, 0);
    WorkBeat();  // the beat set before comes back
    EXPECT_EQ(inner, 1);
  }
  const int last = beats;
  ReadWholeFile(file);
  EXPECT_EQ(beats, last);
}

}  // namespace
}  // namespace kestrel
