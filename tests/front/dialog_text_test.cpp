/*
 * Checks the text conversions between the program's own strings and what a dialog or menu shows:
 * line breaks in messages, filter strings, and captions with access keys. ParseFilter turns a
 * filter string into choices, and FilterExtension works on one of those choices, while
 * OpenDialogFilter goes from string to string.
 */
#include "front/dialog_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::front {
namespace {

TEST(MessageTextTest, ACarriageReturnStartsALine) {
  // A carriage return with a line feed behind it is one break, two carriage returns in a row are
  // two, and one at the very end is kept as a break.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"один\rдва", "один\nдва"}, {"один\r\nдва", "один\nдва"}, {"один\r\rдва", "один\n\nдва"},
      {"один\nдва", "один\nдва"}, {"в конце\r", "в конце\n"},   {"без перевода", "без перевода"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageText(c.text), c.shown) << c.text;
}

TEST(ParseFilterTest, SplitsDescriptionsAndPatterns) {
  using Choices = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // Bars separate descriptions from patterns, semicolons separate the patterns of one choice, and
  // spaces around either are dropped. A missing or empty pattern, like *.*, becomes a lone star,
  // which also matches names without a dot.
  const struct {
    const char* filter;
    Choices choices;
  } cases[] = {
      {"Fullflash files (*.bin)|*.bin", {{"Fullflash files (*.bin)", {"*.bin"}}}},
      {"Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2",
       {{"Graphic Patch File (*.gpf)", {"*.gpf"}}, {"Graphic Patch File 2(*.gpf2)", {"*.gpf2"}}}},
      {"Картинки PNG и BMP|*.png; *.bmp", {{"Картинки PNG и BMP", {"*.png", "*.bmp"}}}},
      {"Все файлы|*.*", {{"Все файлы", {"*"}}}},
      {" Без шаблона ", {{"Без шаблона", {"*"}}}},
      {"Пустой шаблон|", {{"Пустой шаблон", {"*"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    Choices parsed;
    for (const FilterChoice& choice : ParseFilter(c.filter)) {
      parsed.emplace_back(choice.description, choice.patterns);
    }
    EXPECT_EQ(parsed, c.choices);
  }
  // The pattern field keeps the list as it was written, space included; only patterns is split.
  EXPECT_EQ(ParseFilter("Картинки PNG и BMP|*.png; *.bmp")[0].pattern, "*.png; *.bmp");
}

TEST(ParseFilterTest, TheExtensionASaveDialogAdds) {
  // The first pattern decides, and an extension with a wildcard in it gives an empty string, since
  // it cannot be added to a name.
  const struct {
    const char* filter;
    const char* extension;
  } cases[] = {
      {"GPF2|*.gpf2", "gpf2"}, {"PNG и BMP|*.png;*.bmp", "png"},
      {"Все|*.*", ""},         {"Любой|*.g?f", ""},
      {"Без шаблона", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterExtension(ParseFilter(c.filter)[0]), c.extension) << c.filter;
  }
}

TEST(ParseFilterTest, AnOpenDialogOffersTheChoicesTogetherAndEveryFile) {
  // The joint choice comes first and only when there are several to join; the entry for every file
  // is added only if the filter has no *.* yet.
  const struct {
    const char* filter;
    const char* shown;
  } cases[] = {
      {"Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2",
       "Graphic Patch File (*.gpf;*.gpf2)|*.gpf;*.gpf2|"
       "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2|"
       "Все файлы (*.*)|*.*"},
      {"Fullflash files (*.bin)|*.bin", "Fullflash files (*.bin)|*.bin|Все файлы (*.*)|*.*"},
      {"Graphic Patch File (*.gpf or *.gpf2)|*.*", "Graphic Patch File (*.gpf or *.gpf2)|*.*"},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenDialogFilter(c.filter), c.shown) << c.filter;
}

TEST(WithAccessKeyTest, MarksTheFirstOfItsLetterAndDoublesAnAmpersand) {
  // In A&B the literal ampersand is doubled and the mark for B follows, which makes three in a
  // row. An empty key, or one not in the caption, marks nothing.
  const struct {
    const char* caption;
    const char* key;
    const char* marked;
  } cases[] = {
      {"Файл", "Ф", "&Файл"},
      {"GPF-->PNG", "N", "GPF-->P&NG"},
      {"Сохранить  PIT и PB", "P", "Сохранить  &PIT и PB"},
      {"A&B", "B", "A&&&B"},
      {"Выход", "", "Выход"},
      {"Выход", "Z", "Выход"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithAccessKey(c.caption, c.key), c.marked) << c.caption;
  }
}

}  // namespace
}  // namespace kestrel::front
