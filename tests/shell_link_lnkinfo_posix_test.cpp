// Files written by encode_shell_link, read by an independent parser:
// lnkinfo from liblnk-utils.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "platform/shell_link_format.h"
#include "support/test_support.h"

namespace kavro::os {
namespace {

// exit_status stays -1 when popen fails or lnkinfo does not exit normally. fields holds the
// trimmed labels from the "Link information" section.
struct LnkInfo {
  int exit_status = -1;
  std::string output;
  std::map<std::string, std::string> fields;  // "Local path" -> value
};

// Runs lnkinfo on the file and collects the "key : value" lines of its
// "Link information" section.
LnkInfo run_lnkinfo(const std::string& file) {
  std::string quoted = "'";
  // The name is wrapped in single quotes, and each quote inside becomes '\'' (close, escaped
  // quote, reopen). For example a'b becomes 'a'\''b', so the shell takes the path literally.
  for (char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  LnkInfo info;
  // stderr is merged into output so that a failing run's messages appear in the assertion text.
  FILE* pipe = popen(("lnkinfo " + quoted + " 2>&1").c_str(), "r");
  if (!pipe) return info;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    info.output.append(buffer, n);
  const int status = pclose(pipe);
  // WEXITSTATUS is read only for a normal exit; a run ended by a signal records -1.
  info.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

  std::istringstream lines(info.output);
  bool in_section = false;
  for (std::string line; std::getline(lines, line);) {
    // After the header is seen, every later line is a candidate, but only tab-indented lines with
    // ": " become fields.
    if (line == "Link information:") in_section = true;
    if (!in_section || line.empty() || line[0] != '\t') continue;
    // The line is split at the first ": ". For example "\tLocal path\t\t: C:\x" gives the key
    // "Local path" once the leading tabs and trailing blanks are trimmed, and the value "C:\x".
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of('\t'));
    key.erase(key.find_last_not_of(" \t") + 1);
    // A repeated label overwrites the earlier value.
    info.fields[key] = line.substr(colon + 2);
  }
  return info;
}

TEST(ShellLinkLnkinfo, IndependentParserReadsTheEncodedProperties) {
  // lnkinfo (liblnk 20181227) mis-decodes UTF-16 surrogate pairs, so the
  // cases stay within the Basic Multilingual Plane.
  const ShortcutProperties cases[] = {
      {"C:\\Apps\\KavroCRM\\dalvo-crm.exe", "C:\\Apps\\KavroCRM",
       "C:\\Apps\\KavroCRM\\KavroCRM.ico", 0, "Kavro CRM"},
      {"C:\\Users\\Пользователь\\AppData\\Local\\Programs\\Кавро CRM\\dalvo-crm.exe",
       "C:\\Users\\Пользователь\\AppData\\Local\\Programs\\Кавро CRM",
       "C:\\Users\\Пользователь\\AppData\\Local\\Programs\\Кавро CRM\\KavroCRM.ico", 2,
       "Кавро CRM — учёт клиентов"},
      {"/home/пользователь/.local/share/Kavro CRM/dalvo-crm.exe",
       "/home/пользователь/.local/share/Kavro CRM",
       "/home/пользователь/.local/share/Kavro CRM/KavroCRM.ico", 0, "Kavro CRM"},
  };
  kavro::testing::TempDir dir;
  for (const auto& props : cases) {
    SCOPED_TRACE(props.target);
    // The same file name is rewritten for each case.
    const std::string file = dir / "Kavro CRM.lnk";
    kavro::testing::write_text(file, encode_shell_link(props));
    LnkInfo info = run_lnkinfo(file);
    ASSERT_EQ(info.exit_status, 0) << "lnkinfo (Debian package liblnk-utils) failed:\n"
                                   << info.output;
    // operator[] yields an empty string for a missing label, so a field lnkinfo did not print
    // fails the comparison.
    EXPECT_EQ(info.fields["Local path"], props.target) << info.output;
    EXPECT_EQ(info.fields["Working directory"], props.working_dir);
    EXPECT_EQ(info.fields["Icon location"], props.icon_path);
    // lnkinfo prints the icon index as decimal text.
    EXPECT_EQ(info.fields["Icon index"], std::to_string(props.icon_index));
    EXPECT_EQ(info.fields["Description"], props.description);
    // Every case, including the POSIX-style paths, is expected to report a fixed drive.
    EXPECT_EQ(info.fields["Drive type"], "Fixed (3)");
  }
}

}  // namespace
}  // namespace kavro::os
