/*
 * Checks how RunCommand turns what its body does into an Outcome: an exception becomes one message
 * and kStopped, while a returned outcome passes through silently. A ScriptedSeam handed to
 * AppContext records messages as events, which the tests read back after the call. Each case
 * builds a fresh seam and context, so events from one case cannot count in the next.
 */
#include "core/command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "scripted_seam.h"

namespace kestrel {
namespace {

using testing::ScriptedSeam;

TEST(RunCommandTest, AnErrorInsideIsShownAndStopsTheCommand) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string message;
  };
  const Case cases[] = {
      {"our own", [] { throw KestrelError("Не удалось открыть файл ff.bin"); },
       "Не удалось открыть файл ff.bin"},
      {"file system",
       [] {
         // The "x" here and in out_of_range must not reach the user: the expected texts carry only
         // the path or a general message.
         throw std::filesystem::filesystem_error(
             "x", PathFromText("Картинки/000.gpf"),
             std::make_error_code(std::errc::permission_denied));
       },
       "Ошибка при работе с файлом Картинки/000.gpf"},
      {"memory", [] { throw std::bad_alloc(); }, "Недостаточно памяти"},
      {"other", [] { throw std::out_of_range("x"); }, "Внутренняя ошибка программы"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam seam;
    AppContext ctx(seam);
    const Outcome outcome = RunCommand(ctx, [&]() -> Outcome {
      c.fail();
      return Outcome::kDone;
    });
    EXPECT_EQ(outcome, Outcome::kStopped);
    // An ASSERT, because the lines below index events()[0], which does not exist if nothing was
    // shown.
    ASSERT_EQ(seam.events().size(), 1u);
    EXPECT_EQ(seam.events()[0].kind, ScriptedSeam::Kind::kMessage);
    EXPECT_EQ(seam.events()[0].text, c.message);
    EXPECT_EQ(seam.events()[0].title, "Kestrel");
  }
}

TEST(RunCommandTest, OutcomeOfTheBodyPassesThroughWithoutMessage) {
  for (const Outcome outcome : {Outcome::kDone, Outcome::kStopped, Outcome::kCancelled}) {
    ScriptedSeam seam;
    AppContext ctx(seam);
    EXPECT_EQ(RunCommand(ctx, [&] { return outcome; }), outcome);
    EXPECT_TRUE(seam.events().empty());
  }
}

}  // namespace
}  // namespace kestrel
