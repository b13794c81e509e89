/*
 * Checks the text conversions the Win32 front end relies on: file dialog filters, default
 * extensions, message line breaks and the change between UTF-8 and UTF-16. The first three tests
 * walk a table of inputs and expected results, printing the input when a row fails.
 */
#include <gtest/gtest.h>

#include "win32/win32_text.h"

namespace kestrel::win32 {
namespace {

using namespace std::string_literals;

TEST(Win32Text, FilterBecomesZeroSeparatedPairs) {
  // The s suffix keeps the embedded zeros; a plain literal would end at the first one. A name
  // without a pattern, such as the final "b", is paired with "*".
  const std::pair<const char*, std::wstring> cases[] = {
      {"Fullflash files (*.bin)|*.bin", L"Fullflash files (*.bin)\0*.bin\0\0"s},
      {"Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2",
       L"Graphic Patch File (*.gpf)\0*.gpf\0Graphic Patch File 2(*.gpf2)\0*.gpf2\0\0"s},
      {"Картинки PNG и BMP|*.png;*.bmp", L"Картинки PNG и BMP\0*.png;*.bmp\0\0"s},
      {"a|*.a|b", L"a\0*.a\0b\0*\0\0"s},
      {"", L""s},
  };
  for (const auto& [filter, pairs] : cases) {
    EXPECT_EQ(FilterPairs(filter), pairs) << filter;
  }
}

TEST(Win32Text, FilterExtensionOfAChoice) {
  constexpr char kTwo[] = "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2";
  // The index counts from 1, so 0 and 3 fall outside the two pairs. Of several patterns the first
  // decides, and a wildcard extension gives none.
  const std::tuple<const char*, unsigned, std::wstring> cases[] = {
      {kTwo, 1, L"gpf"},
      {kTwo, 2, L"gpf2"},
      {kTwo, 3, L""},
      {kTwo, 0, L""},
      {"Graphic Patch File (*.gpf or *.gpf2)|*.*", 1, L""},
      {"Картинки PNG и BMP|*.png;*.bmp", 1, L"png"},
      {"Все|*", 1, L""},
  };
  for (const auto& [filter, index, extension] : cases) {
    EXPECT_EQ(FilterExtension(filter, index), extension) << filter << " " << index;
  }
}

TEST(Win32Text, MessageTextBreaksAtCarriageReturns) {
  // An existing "\r\n" stays one break, while "\r\r" makes two.
  const std::pair<const char*, std::wstring> cases[] = {
      {"a\rb", L"a\r\nb"},
      {"a\r\rb", L"a\r\n\r\nb"},
      {"a\r\nb", L"a\r\nb"},
      {"a\nb", L"a\r\nb"},
      {"Типа всё гуд;)", L"Типа всё гуд;)"},
      {"", L""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(MessageText(text), shown) << text;
}

TEST(Win32Text, Utf8AndUtf16RoundTrip) {
  // The clef lies outside the basic plane, so it needs a surrogate pair in UTF-16.
  const std::string text = "Картинки/Прошивка 𝄞.bin";
  EXPECT_EQ(Narrow(Widen(text)), text);
  EXPECT_EQ(Widen("Модель:"), L"Модель:");
}

}  // namespace
}  // namespace kestrel::win32
