// The command-line seam in-process: what it writes for messages and Status texts, and how it
// answers dialogs.

#include "cli/cli_seam.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "core/app_context.h"
#include "core/model_profile.h"

namespace kestrel::testing {
namespace {

using cli::CliSeam;

// A temporary file as a stream, read back whole.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  ~Capture() { std::fclose(file_); }
  std::FILE* get() const { return file_; }
  std::string Text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
};

TEST(CliSeam, MessagesAreOneLineEachWithCarriageReturnsAsLineBreaks) {
  Capture out, err;
  CliSeam seam({out.get(), err.get(), false, false}, false);
  seam.ShowMessage("Типа всё гуд");
  seam.ShowMessage("Умеет конвертировать\r24bit", "other title");
  seam.ShowMessage("a\r\nb");
  EXPECT_EQ(out.Text(), "Типа всё гуд\nУмеет конвертировать\n24bit\na\nb\n");
  EXPECT_EQ(err.Text(), "");
}

TEST(CliSeam, StatusTextsGoToStderrOnlyWithProgress) {
  struct Case {
    const char* name;
    bool progress;
    bool outIsTerminal;
    bool errIsTerminal;
    std::string out;
    std::string err;
  };
  // Each case: Status " 50% completed", Status " 9% completed", a message, Status " 100%
  // completed".
  const std::vector<Case> cases = {
      {"no progress", false, true, true, "m\n", ""},
      {"stderr not a terminal", true, false, false, "m\n",
       " 50% completed\n 9% completed\n 100% completed\n"},
      // The shorter text is padded so nothing of the longer one stays visible.
      {"stderr a terminal, stdout a file", true, false, true, "m\n",
       "\r 50% completed\r 9% completed \r 100% completed\n"},
      // A message on the same terminal ends the progress line first.
      {"both on the terminal", true, true, true, "m\n",
       "\r 50% completed\r 9% completed \n\r 100% completed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out, err;
    CliSeam seam({out.get(), err.get(), c.outIsTerminal, c.errIsTerminal}, c.progress);
    seam.SetStatus(" 50% completed");
    seam.SetStatus(" 9% completed");
    seam.SetStatus2("Picture:  12  File: 00C.gpf");
    seam.ShowMessage("m");
    seam.SetStatus(" 100% completed");
    seam.Finish();
    EXPECT_EQ(out.Text(), c.out);
    EXPECT_EQ(err.Text(), c.err);
  }
}

TEST(CliSeam, EachAnswerServesOneDialogAndOthersAreCancelled) {
  Capture out, err;
  CliSeam seam({out.get(), err.get(), false, false}, false);
  seam.AnswerOpen("ff.bin");
  seam.AnswerSaveInFolder("Картинки");
  seam.AnswerFolder("pics");

  EXPECT_EQ(seam.OSdialog(DialogType::kOpen, "Выбирете файл fullflash:", "", "fullflash.bin"),
            std::filesystem::path("ff.bin"));
  EXPECT_EQ(seam.OSdialog(DialogType::kOpen, "second", "", "xxx"), std::nullopt);
  EXPECT_EQ(seam.OSdialog(DialogType::kSave, "Выбирете папку", "", "xxx.gpf2"),
            std::filesystem::path("Картинки") / "xxx.gpf2");
  EXPECT_EQ(seam.OSdialog(DialogType::kSave, "again", "", "xxx.gpf2"), std::nullopt);
  EXPECT_EQ(seam.fBrowseForFolder("Выбирете папку слдержащую GPFки"),
            std::filesystem::path("pics"));
  EXPECT_EQ(seam.fBrowseForFolder("again"), std::filesystem::path());

  seam.AnswerSaveAs("out.bmp");
  EXPECT_EQ(seam.OSdialog(DialogType::kSave, "bmp", "", "xxx.bmp"),
            std::filesystem::path("out.bmp"));

  // A cancelled dialog says so on stderr, never on stdout.
  EXPECT_EQ(out.Text(), "");
  const std::string notes = err.Text();
  EXPECT_NE(notes.find("«second»"), std::string::npos) << notes;
  EXPECT_NE(notes.find("«again»"), std::string::npos) << notes;
}

TEST(CliSeam, ModelDialogPicksTheAnsweredModelAsTheWindowsDialog) {
  Capture out, err;
  CliSeam seam({out.get(), err.get(), false, false}, false);
  AppContext ctx(seam);
  // Shown with no model loaded: E71 is applied first, then the pick; S75 shows its notice.
  seam.AnswerModelDialog(*FindModelRow("S75"));
  seam.ShowModelDialog(ctx);
  EXPECT_EQ(ctx.settings.mn, "S75");
  EXPECT_EQ(ctx.settings.startPIT, "19A17EC");
  EXPECT_EQ(seam.mobile(), "S75");
  EXPECT_FALSE(ctx.selection.loaded());
  EXPECT_EQ(out.Text(), "Создание PIT таблицы для этой модели пока не поддерживается\n");

  // Without an answer it closes at once; the model in force stays.
  seam.ShowModelDialog(ctx);
  EXPECT_EQ(ctx.settings.mn, "S75");
}

}  // namespace
}  // namespace kestrel::testing
