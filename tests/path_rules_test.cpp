/*
 * Table-driven checks of the pure path helpers: joining a base and a name, comparing two paths
 * component by component as written, and cutting off the last component. Every row names its
 * syntax, so both the Windows and the POSIX rules run on any host through the *_in variants. Only
 * the last test uses the native wrappers, and it checks that they forward to os::native_syntax().
 */
#include "discovery/path_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavro {
namespace {

// Short aliases keep each table row on one line, and the explicit syntax per row lets both rule
// sets be checked whatever the build platform is.
constexpr PathSyntax kWin = PathSyntax::Windows;
constexpr PathSyntax kPosix = PathSyntax::Posix;

// One join expectation: the joined string must match want byte for byte, so a doubled or missing
// separator fails the row.
struct JoinCase {
  PathSyntax syntax;
  std::string base;
  std::string name;
  std::string want;
};

TEST(JoinPathTest, OneSeparatorBetween) {
  const std::vector<JoinCase> cases = {
      {kWin, "C:\\Users\\a\\AppData\\Local", "Programs", "C:\\Users\\a\\AppData\\Local\\Programs"},
      // A variable that ends in a separator gives no doubled separator.
      {kWin, "C:\\Users\\a\\AppData\\Local\\", "Programs",
       "C:\\Users\\a\\AppData\\Local\\Programs"},
      {kWin, "C:/Users/a/", "Desktop", "C:/Users/a/Desktop"},
      {kWin, "C:\\", "KavroCRM-data", "C:\\KavroCRM-data"},
      {kWin, "", "Programs", "Programs"},  // empty base: a relative path
      {kWin, "Programs", "KavroCRM", "Programs\\KavroCRM"},
      {kWin, "C:\\Мои программы", "dalvo-crm.exe", "C:\\Мои программы\\dalvo-crm.exe"},
      {kPosix, "/home/a/.local/share", "Programs", "/home/a/.local/share/Programs"},
      {kPosix, "/home/a/", "x", "/home/a/x"},
      {kPosix, "/home/a\\", "x", "/home/a\\/x"},  // "\" is an ordinary character
      {kPosix, "", "x", "x"},
  };
  for (const JoinCase& c : cases) {
    // The streamed base and name identify the failing row, since inside a loop the failure
    // otherwise points only at this line.
    EXPECT_EQ(join_path_in(c.syntax, c.base, c.name), c.want) << c.base << " + " << c.name;
  }
}

struct EqualCase {
  PathSyntax syntax;
  std::string a;
  std::string b;
  bool equal;
};

TEST(PathsEqualTest, ComponentWiseAsWritten) {
  const std::vector<EqualCase> cases = {
      // Separators, "." and trailing separators.
      {kWin, "C:\\KavroCRM\\", "c:/KavroCRM", true},
      {kWin, "C:\\a\\\\\\b", "C:/a/b", true},
      {kWin, "C:\\a\\.\\b\\.", "C:\\a\\b", true},
      {kWin, "C:\\a\\b\\\\", "C:\\a\\b", true},
      {kWin, "C:/", "C:\\", true},
      {kWin, "C:\\.", "C:\\", true},
      {kWin, "a\\b", "a/b/", true},
      {kWin, ".\\a", "./a/", true},
      {kWin, "", "", true},
      {kWin, "C:\\a\\.\\..", "C:\\a\\..", true},
      // Letter case: only the drive letter ignores it.
      {kWin, "C:\\KavroCRM", "C:\\kavrocrm", false},
      {kWin, "C:\\Users\\a", "C:\\users\\a", false},
      {kWin, "C:\\Ёж", "C:\\ёж", false},
      {kWin, "C:\\x", "D:\\x", false},
      // ".." is not resolved; a leading "." stays.
      {kWin, "C:\\a\\..\\b", "C:\\b", false},
      {kWin, ".\\a", "a", false},
      {kWin, "a", "a\\b", false},
      // Roots.
      {kWin, "\\x", "x", false},
      {kWin, "C:x", "C:\\x", false},
      {kWin, "C:\\", "", false},
      {kWin, "C:", "C:\\", false},
      // Prefix kinds never mix.
      {kWin, "\\\\?\\C:\\x", "C:\\x", false},
      {kWin, "\\\\?\\C:\\x", "\\\\?\\c:\\x\\", true},
      {kWin, "\\\\?\\C:", "\\\\?\\C:\\", true},
      {kWin, "\\\\?\\C:\\x", "\\\\?\\D:\\x", false},
      {kWin, "\\\\srv\\sh\\x", "//srv/sh/x/", true},
      {kWin, "\\\\srv\\sh", "\\\\srv\\sh\\", true},
      {kWin, "\\\\srv\\sh\\x", "\\\\SRV\\sh\\x", false},
      {kWin, "\\\\srv\\sh\\x", "\\\\srv\\other\\x", false},
      {kWin, "\\\\?\\UNC\\srv\\sh\\x", "\\\\?\\unc\\srv\\sh\\x\\", true},
      {kWin, "\\\\?\\UNC\\srv\\sh\\x", "\\\\srv\\sh\\x", false},
      {kWin, "\\\\.\\pipe\\x", "//./pipe/x", true},
      {kWin, "\\\\?/pipe\\x", "\\\\.\\pipe\\x", true},  // not the extended spelling
      {kWin, "\\\\.\\pipe\\x", "\\\\?\\pipe\\x", false},
      {kWin, "\\\\?\\Volume{1}\\x", "\\\\?\\Volume{1}\\\\x\\", true},
      {kWin, "\\\\?\\Volume{1}\\x", "\\\\?\\Volume{2}\\x", false},
      {kWin, "\\\\srv\\sh\\x", "\\srv\\sh\\x", false},
      // POSIX.
      {kPosix, "/home/a/", "/home//a", true},
      {kPosix, "/home/./a/.", "/home/a", true},
      {kPosix, "/", "//", true},
      {kPosix, "a/b", "a/b/", true},
      {kPosix, "/home/a", "/home/A", false},
      {kPosix, "/home\\a", "/home/a", false},
      {kPosix, "/a", "a", false},
      {kPosix, "./a", "a", false},
      {kPosix, "/a/../b", "/b", false},
      {kPosix, "C:/x", "c:/x", false},
  };
  // Each pair is checked in both orders to pin symmetry, and the left side against itself to pin
  // reflexivity; for example "C:\\a\\..\\b" must equal itself even though it must not equal
  // "C:\\b".
  for (const EqualCase& c : cases) {
    EXPECT_EQ(paths_equal_in(c.syntax, c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(paths_equal_in(c.syntax, c.b, c.a), c.equal) << c.b << " vs " << c.a;
    EXPECT_TRUE(paths_equal_in(c.syntax, c.a, c.a)) << c.a;
  }
}

// The parent is optional so that "no parent" (roots, a lone name, ".", empty input) stays apart
// from a real parent string.
struct ParentCase {
  PathSyntax syntax;
  std::string path;
  std::optional<std::string> parent;
};

TEST(ParentPathTest, CutAsWritten) {
  const std::vector<ParentCase> cases = {
      {kWin, "C:\\Apps\\KavroCRM\\dalvo-crm.exe", "C:\\Apps\\KavroCRM"},
      {kWin, "C:\\dalvo-crm.exe", "C:\\"},
      {kWin, "C:/Apps/KavroCRM/", "C:/Apps"},
      {kWin, "C:\\Apps\\\\KavroCRM", "C:\\Apps"},
      {kWin, "C:\\Apps/KavroCRM", "C:\\Apps"},
      {kWin, "C:\\Мои программы\\KavroCRM", "C:\\Мои программы"},
      {kWin, "C:\\a\\.", "C:\\"},
      {kWin, "C:\\a\\..", "C:\\a"},
      {kWin, "C:x", "C:"},
      {kWin, "a\\b.exe", "a"},
      {kWin, ".\\x.exe", "."},
      {kWin, "\\x", "\\"},
      {kWin, "\\\\srv\\sh\\x", "\\\\srv\\sh\\"},
      {kWin, "\\\\?\\C:\\x", "\\\\?\\C:\\"},
      {kWin, "\\\\?\\UNC\\srv\\sh\\a\\b", "\\\\?\\UNC\\srv\\sh\\a"},
      {kWin, "", std::nullopt},
      {kWin, "C:\\", std::nullopt},
      {kWin, "C:/", std::nullopt},
      {kWin, "C:", std::nullopt},
      {kWin, "C:\\.", std::nullopt},
      {kWin, "\\", std::nullopt},
      {kWin, "\\\\srv\\sh\\", std::nullopt},
      {kWin, "\\\\?\\C:\\", std::nullopt},
      {kWin, "x.exe", std::nullopt},
      {kWin, "x.exe\\", std::nullopt},
      {kWin, ".", std::nullopt},
      {kPosix, "/home/a/b", "/home/a"},
      {kPosix, "/x", "/"},
      {kPosix, "a/b/", "a"},
      {kPosix, "C:\\x", std::nullopt},  // one relative component
      {kPosix, "/", std::nullopt},
      {kPosix, "x", std::nullopt},
  };
  for (const ParentCase& c : cases) {
    // Comparing optionals covers both kinds of row in one check; for example "C:\\a\\." expects
    // "C:\\" because the trailing "." is dropped before the cut, while "C:\\a\\.." keeps ".." as
    // the last name and yields "C:\\a".
    EXPECT_EQ(parent_path_in(c.syntax, c.path), c.parent) << c.path;
  }
}

// The native wrappers must give the same results as the explicit variants for the host syntax, and
// the join must use os::separator() between the parts.
TEST(NativePathTest, FollowsThePlatformSyntax) {
  const PathSyntax syntax = os::native_syntax();
  EXPECT_EQ(join_path("base", "name"), std::string("base") + os::separator() + "name");
  EXPECT_EQ(join_path("base", "name"), join_path_in(syntax, "base", "name"));
  EXPECT_EQ(parent_path("a/b/c"), parent_path_in(syntax, "a/b/c"));
  // Mixed separators compare equal only under the Windows rules, so this single line shows which
  // syntax the wrappers actually applied.
  EXPECT_EQ(paths_equal("C:\\x", "C:/x"), syntax == PathSyntax::Windows);
}

}  // namespace
}  // namespace kavro
