// The man page against the program: its synopsis and its list of commands name the commands of
// the command table in its order, every option of each command's --help stands in that
// command's synopsis, and the page's version is the program's.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandTable.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

// The man page as it reads: "\-" is a minus.
std::string ManPage() {
  std::string page = ReadFileBytes(KESTOV_MAN_PAGE);
  std::string text;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') continue;
    text += page[i];
  }
  return text;
}

// The synopsis of one command: from its ".B kestov COMMAND" line to the next line break.
std::string Synopsis(const std::string& page, const std::string& command) {
  const std::size_t begin = page.find("\n.B kestov " + command + "\n");
  if (begin == std::string::npos) return "";
  const std::size_t end = page.find("\n.br", begin + 1);
  const std::size_t section = page.find("\n.SH", begin + 1);
  return page.substr(begin, std::min(end, section) - begin);
}

// The options --help lists: the names at the start of its option lines ("-h,--help" is two).
std::vector<std::string> HelpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != 2 || line[first] != '-') continue;
    std::string names = line.substr(first, line.find(' ', first) - first);
    std::istringstream split(names);
    std::string name;
    while (std::getline(split, name, ',')) options.push_back(name);
  }
  return options;
}

// The commands a section names by lines beginning with `lead` ("\n.B kestov ", "\n.TP\n.B "),
// in their order.
std::vector<std::string> CommandsNamed(const std::string& page, const std::string& section,
                                       const std::string& lead) {
  const std::size_t begin = page.find("\n.SH " + section + "\n");
  const std::size_t end = page.find("\n.SH", begin + 1);
  const std::string text = page.substr(begin, end - begin);
  std::vector<std::string> names;
  for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
    const std::size_t from = at + lead.size();
    const std::string name = text.substr(from, text.find_first_of(" \n", from) - from);
    if (!name.empty() && name[0] != '-') names.push_back(name);
  }
  return names;
}

TEST(ManPage, ListsTheCommandsOfTheTableInItsOrder) {
  const std::string page = ManPage();
  std::vector<std::string> table;
  for (const cli::CommandRow& row : cli::CommandTable()) table.emplace_back(row.name);
  EXPECT_EQ(CommandsNamed(page, "SYNOPSIS", "\n.B kestov "), table);
  EXPECT_EQ(CommandsNamed(page, "COMMANDS", "\n.TP\n.B "), table);
  // --help gives each its line from the table.
  TempDir run;
  const ProcessResult help = RunKestovArguments(run.path(), {"--help"});
  for (const cli::CommandRow& row : cli::CommandTable()) {
    std::string line = "  " + std::string(row.name);
    line.resize(30, ' ');
    EXPECT_NE(help.standardOutput.find(line + std::string(row.description) + "\n"),
              std::string::npos)
        << help.standardOutput;
  }
}

TEST(ManPage, EachSynopsisHoldsEveryOptionOfItsCommandsHelp) {
  const std::string page = ManPage();
  TempDir run;
  for (const cli::CommandRow& row : cli::CommandTable()) {
    const std::string command(row.name);
    SCOPED_TRACE(command);
    const ProcessResult help = RunKestovArguments(run.path(), {command, "--help"});
    ASSERT_EQ(help.exitStatus, 0);
    const std::vector<std::string> options = HelpOptions(help.standardOutput);
    ASSERT_GT(options.size(), 3u) << help.standardOutput;
    const std::string synopsis = Synopsis(page, command);
    ASSERT_FALSE(synopsis.empty());
    for (const std::string& option : options) {
      if (option == "-h" || option == "--help") continue;  // every command has it
      // An option is followed by the end of its line, a blank or a closing bracket.
      bool found = false;
      for (const char* after : {"\n", " ", "]"}) {
        found = found || synopsis.find(" " + option + after) != std::string::npos ||
                synopsis.find("\n.B " + option + after) != std::string::npos;
      }
      EXPECT_TRUE(found) << option << " is not in the synopsis:\n" << synopsis;
    }
  }
  const ProcessResult top = RunKestovArguments(run.path(), {"--help"});
  for (const std::string& option : HelpOptions(top.standardOutput)) {
    EXPECT_NE(page.find(option), std::string::npos) << option;
  }
}

TEST(ManPage, SaysTheProgramsVersion) {
  TempDir run;
  const ProcessResult version = RunKestovArguments(run.path(), {"--version"});
  ASSERT_EQ(version.exitStatus, 0);
  std::string said = version.standardOutput;
  ASSERT_FALSE(said.empty());
  said.pop_back();  // the line end
  EXPECT_EQ(ManPage().rfind(".TH KESTOV 1 \"2026\" \"" + said + "\"", 0), 0u);
}

}  // namespace
}  // namespace kestov::test
