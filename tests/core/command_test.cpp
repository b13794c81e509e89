#include "core/command.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "scripted_seam.h"

namespace kestrel {
namespace {

using testing::ScriptedSeam;

TEST(RunCommandTest, AnErrorInsideIsShownAndStopsTheCommand) {
  ScriptedSeam seam;
  AppContext ctx(seam);
  const Outcome outcome =
      RunCommand(ctx, []() -> Outcome { throw KestrelError("Не удалось открыть файл ff.bin"); });
  EXPECT_EQ(outcome, Outcome::kStopped);
  ASSERT_EQ(seam.events().size(), 1u);
  EXPECT_EQ(seam.events()[0].kind, ScriptedSeam::Kind::kMessage);
  EXPECT_EQ(seam.events()[0].text, "Не удалось открыть файл ff.bin");
  EXPECT_EQ(seam.events()[0].title, "Kestrel");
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
