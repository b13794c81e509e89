/*
 * Turns the argument strings into an Invocation and lays out the version, usage and help texts,
 * both from the same Subcommand tables. ParseCommandLine walks the arguments once, gathering the
 * command name, options and operands, and checks what depends on the whole line only after that
 * pass. Help and version requests return before those checks, so they work on an otherwise
 * incomplete line. Wrong input leaves by a UsageError, which carries the subcommand in the cases
 * where one is known. On the output side, Synopsis and CommonOptions build the usage and Wrapped
 * breaks it into lines.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <utility>

#include "core/file_io.h"
#include "core/model_profile.h"
#include "front/version.h"

namespace kestrel::cli {

namespace {

// Splits at blanks and skips empty pieces, so "INPUT  OUTPUT" still gives two words. The views
// point into `text`, whose characters must outlive the result.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const auto blank = text.find(' ');
    // A blank at 0 means a leading or doubled blank and adds no word. Without a blank, substr
    // takes the whole rest.
    if (blank != 0) words.push_back(text.substr(0, blank));
    // This must come before the step forward: npos + 1 wraps to 0, nothing would be removed and
    // the loop would not end.
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return words;
}

const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand* subcommand : Subcommands()) {
    if (subcommand->name == name) return subcommand;
  }
  return nullptr;
}

// `name` comes without its dashes. The result points into the subcommand's own option table, null
// when the name is not there.
const CliOption* FindOption(const Subcommand& subcommand, std::string_view name) {
  for (const CliOption& option : subcommand.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string ModelNames() {
  std::string names;
  for (std::size_t row = 0; row < kAllModelCount; ++row) {
    names += names.empty() ? "" : ", ";
    names += ModelRow(row).name;
  }
  return names;
}

// Required options stand bare, the others in brackets, and a repeatable one is followed by dots.
// The build command gives "build PICDIR OUTDIR --model NAME [--fullflash FULLFLASH]".
std::string Synopsis(const Subcommand& subcommand) {
  std::string text(subcommand.name);
  text += ' ';
  text += subcommand.operands;
  for (const CliOption& option : subcommand.options) {
    std::string spelled = "--" + std::string(option.name);
    if (!option.valueName.empty()) spelled += " " + std::string(option.valueName);
    text += option.required ? " " + spelled : " [" + spelled + "]";
    if (option.repeatable) text += "...";
  }
  return text;
}

// Characters of a UTF-8 text, for the columns of the help.
std::size_t Width(std::string_view text) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte Cyrillic
  // letter is one column.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The options that every subcommand of its kind takes, as its usage shows them.
std::string CommonOptions(const Subcommand& subcommand) {
  // ParseCommandLine refuses the same options by the same `writes` value, so a change here needs
  // its counterpart there.
  switch (subcommand.writes) {
    case Writes::kNothing:
      return "";
    case Writes::kFiles:
      return " [--no-overwrite]";
    case Writes::kFilesWithProgress:
      return " [--no-overwrite] [--progress]";
  }
  return "";
}

constexpr std::size_t kHelpWidth = 80;

// The words of a help text: broken at single blanks only, so a double blank that belongs to
// a caption ("Сохранить  PIT и PB") stays inside its word.
std::vector<std::string_view> HelpWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both neighbours must exist and be other than blanks, so blanks at the ends of the text stay
    // in their words too. "a b  c" gives "a" and "b  c".
    const bool single =
        text[i] == ' ' && i > 0 && text[i - 1] != ' ' && i + 1 < text.size() && text[i + 1] != ' ';
    if (!single) continue;
    words.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  // The last word has no breaking blank after it. A break always leaves at least one character
  // behind it, so the test fails only for an empty text.
  if (start < text.size()) words.push_back(text.substr(start));
  return words;
}

// `text` in lines of at most kHelpWidth characters, broken at blanks: the first line after
// `first`, every further one after `indent` blanks. A word longer than a line stands alone.
std::string Wrapped(std::string_view first, std::size_t indent, std::string_view text) {
  std::string out(first);
  std::size_t column = Width(first);
  // False at the start of each line, so a word too long for the line is written where it is
  // instead of causing a break with no word before it.
  bool lineHasWord = false;
  for (std::string_view word : HelpWords(text)) {
    const std::size_t width = Width(word);
    // The 1 is the joining blank. At column 75 a word of 4 fills the line to exactly 80 and stays,
    // while one of 5 would reach 81 and moves down.
    if (lineHasWord && column + 1 + width > kHelpWidth) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      out += ' ';
      ++column;
    }
    out += word;
    column += width;
    lineHasWord = true;
  }
  return out + '\n';
}

}  // namespace

std::string VersionText() { return "kestrel-cli " + std::string(kVersion); }

std::string UsageLine(const Subcommand& subcommand) {
  return "kestrel-cli " + Synopsis(subcommand) + CommonOptions(subcommand);
}

std::string SubcommandHelp(const Subcommand& subcommand) {
  return Wrapped("Использование: ", 4, UsageLine(subcommand)) +
         Wrapped("", 0, subcommand.description);
}

std::string HelpText() {
  // Each subcommand on a line of its own, its description indented below it, so every line
  // fits a terminal of 80 columns.
  std::string text = VersionText() + ": команды Kestrel из командной строки, для скриптов.\n\n" +
                     "Использование: kestrel-cli КОМАНДА АРГУМЕНТЫ... [ПАРАМЕТРЫ]\n\n" +
                     "Команды:\n";
  for (const Subcommand* subcommand : Subcommands()) {
    // Further usage lines are indented by 4 and the description by 6, so the two stay apart when
    // the usage wraps.
    text += Wrapped("  ", 4, Synopsis(*subcommand) + CommonOptions(*subcommand));
    text += Wrapped("      ", 6, subcommand->description);
  }
  text += "  --help | --version\n      эта справка | версия программы\n";
  text += "\nПараметры:\n";
  const std::pair<std::string, std::string> options[] = {
      {"--model NAME", "модель, точно одно из имён: " + ModelNames()},
      {"--type TYPE",
       "тип картинки для import: 8, 16, 32 (сжатые 8, 16 и 32 бита на точку) или код типа: "
       "0x01, 0x05, 0x07, 0x08, 0x0A, 0x85, 0x87, 0x88, 0x8A"},
      {"--no-overwrite",
       "не заменять ни одного файла: если хоть один файл результата уже есть, команда "
       "печатает предупреждение, ничего не пишет и выходит с кодом 1"},
      {"--progress", "ход работы («% completed») на stderr"},
      {"--free START-END",
       "для write: картинка, которой мало своего места, идёт в эту область фулфлеша (смещения "
       "шестнадцатеричные, END включительно; можно несколько раз) вместо свободных областей "
       "модели; 0xFD0000-0xFDFFFF не занимается никогда"},
      {"--relayout",
       "для write: когда картинке нет места ни на своём, ни в свободной памяти, построить блок "
       "картинок заново, как «Слепить GPFки» (без него ничего не пишется)"},
      {"--list", "для write: по строке на каждую изменённую картинку: куда она записана"},
      {"--", "дальше только аргументы, даже начинающиеся с «-»"},
  };
  for (const auto& [name, description] : options) {
    // Two blanks and a name padded to 18 reach column 20, the indent of the further lines:
    // "--model NAME" is 12 wide and gets 6 blanks. A name must be at most 18 wide, because the
    // subtraction is unsigned and would wrap.
    text += Wrapped("  " + name + std::string(18 - Width(name), ' '), 20, description);
  }
  text += "\n";
  text += Wrapped("", 0, "Сообщения команды печатаются на stdout, по строке на сообщение.");
  text += Wrapped("", 0,
                  "Код выхода: 0 - команда закончилась сообщением об успехе, 1 - другим "
                  "сообщением или отказом, 2 - неверные аргументы.");
  return text;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  Invocation& invocation = line.invocation;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  std::optional<std::string> name;
  std::vector<std::string> operands;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument are too short to be options, so they count as names or
    // operands. After "--" everything does.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      if (!name) {
        name = argument;
        invocation.subcommand = FindSubcommand(argument);
        // An unknown name that follows --help is let through here and refused once the pass is
        // over.
        if (!invocation.subcommand && !help)
          throw UsageError("неизвестная команда " + Quoted(argument));
      } else {
        // Only collected here: options may stand between operands, so their number is known after
        // the last argument.
        operands.push_back(argument);
      }
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (argument == "--progress") {
      invocation.progress = true;
    } else if (argument == "--no-overwrite") {
      invocation.noOverwrite = true;
    } else {
      const Subcommand* subcommand = invocation.subcommand;
      // The first "=" splits the argument, so a value may hold further ones: "--free=A=B" gives
      // the name "--free" and the value "A=B". Without one, substr up to npos keeps the whole
      // argument as the name.
      const auto equals = argument.find('=');
      const std::string optionName = argument.substr(0, equals);
      if (!argument.starts_with("--"))
        throw UsageError("неизвестный параметр " + Quoted(argument), subcommand);
      // Each subcommand has its own option table, so an option cannot be looked up until the name
      // has been read.
      if (!subcommand) {
        throw UsageError("неизвестный параметр " + Quoted(optionName) +
                         " (параметры команды пишутся после её имени)");
      }
      const CliOption* option = FindOption(*subcommand, optionName.substr(2));
      if (!option) {
        throw UsageError(
            "у команды " + std::string(subcommand->name) + " нет параметра " + optionName,
            subcommand);
      }
      std::string value;
      // An option without a value name is a flag: it is stored with an empty value, and its
      // presence in the map is what counts.
      if (option->valueName.empty()) {
        if (equals != std::string::npos)
          throw UsageError("у параметра " + optionName + " не бывает значения", subcommand);
      } else if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument is consumed as the value even when it begins with "-", and stepping
        // `i` keeps it from being read again as an operand or option.
        value = arguments[++i];
      } else {
        throw UsageError("у параметра " + optionName + " нет значения", subcommand);
      }
      if (option->repeatable) {
        // Copied before `value` is moved from below. `repeated` gets every value in order, while
        // `options` keeps the first, since emplace does not replace an existing entry.
        invocation.repeated[optionName.substr(2)].push_back(value);
      }
      if (!invocation.options.emplace(optionName.substr(2), std::move(value)).second &&
          !option->repeatable) {
        throw UsageError("параметр " + optionName + " указан дважды", subcommand);
      }
    }
  }

  // Help wins over version when both are given, and neither needs the operands or the required
  // options.
  if (help) {
    if (name && !invocation.subcommand) throw UsageError("неизвестная команда " + Quoted(*name));
    line.action = CommandLine::Action::kHelp;
    return line;
  }
  if (version) {
    line.action = CommandLine::Action::kVersion;
    return line;
  }
  if (!name) throw UsageError("не указана команда");

  // Not null here: a name was given, and without --help an unknown one has already thrown inside
  // the loop.
  const Subcommand& subcommand = *invocation.subcommand;
  // Refused where they would mean nothing.
  if (invocation.progress && subcommand.writes != Writes::kFilesWithProgress) {
    throw UsageError("у команды " + std::string(subcommand.name) + " нет хода работы: --progress",
                     &subcommand);
  }
  if (invocation.noOverwrite && subcommand.writes == Writes::kNothing) {
    throw UsageError("команда " + std::string(subcommand.name) + " не пишет файлов: --no-overwrite",
                     &subcommand);
  }
  // The operand words of the usage double as the list of expected operands, so their number and
  // names come from one place.
  const auto expected = Words(subcommand.operands);
  if (operands.size() < expected.size()) {
    // The count of given operands is the index of the first missing one: with "INPUT OUTPUT" and
    // one operand, expected[1] names OUTPUT.
    throw UsageError("не хватает аргумента " + std::string(expected[operands.size()]), &subcommand);
  }
  if (operands.size() > expected.size()) {
    throw UsageError("лишний аргумент " + Quoted(operands[expected.size()]), &subcommand);
  }
  // The counts are equal by now, so `k` indexes both lists.
  for (std::size_t k = 0; k < operands.size(); ++k) {
    if (operands[k].empty())
      throw UsageError("пустой аргумент " + std::string(expected[k]), &subcommand);
    invocation.operands.push_back(PathFromText(operands[k]));
  }
  // Checked last, so a wrong number of operands is reported before a missing option.
  for (const CliOption& option : subcommand.options) {
    if (option.required && !invocation.options.contains(option.name)) {
      throw UsageError(
          "нужен параметр --" + std::string(option.name) + " " + std::string(option.valueName),
          &subcommand);
    }
  }
  return line;
}

}  // namespace kestrel::cli
