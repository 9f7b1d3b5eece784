// The character type the program takes at start: UTF-8 whatever the environment names,
// every other category of the locale as the environment had it. What the environment
// names is what the programs started from here and the PostgreSQL driver read.

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/char_type.h"

namespace {

const char* const kVariables[] = {"LANG",         "LC_ALL",         "LC_CTYPE",         "LC_COLLATE",
                                  "LC_MONETARY",  "LC_NUMERIC",     "LC_TIME",          "LC_MESSAGES",
                                  "LC_PAPER",     "LC_NAME",        "LC_ADDRESS",       "LC_TELEPHONE",
                                  "LC_MEASUREMENT", "LC_IDENTIFICATION"};
const int kOtherCategories[] = {LC_COLLATE, LC_MONETARY, LC_NUMERIC, LC_TIME, LC_MESSAGES};

// The process's locale variables, put back as they were when the test ends.
class LocaleEnvironment {
 public:
  LocaleEnvironment() : locale_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* v : kVariables)
      if (const char* value = std::getenv(v)) saved_[v] = value;
  }
  ~LocaleEnvironment() {
    set({});
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    std::setlocale(LC_ALL, locale_.c_str());
  }
  // Only these variables set.
  static void set(const std::map<std::string, std::string>& vars) {
    for (const char* v : kVariables) unsetenv(v);
    for (const auto& [name, value] : vars) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::string locale_;
  std::map<std::string, std::string> saved_;
};

// What the C library (and so Qt and the PostgreSQL driver) takes from the environment for
// one category: the locale's name, "<none>" when the environment names none it has.
std::string fromEnvironment(int category) {
  const char* name = std::setlocale(category, "");
  return name ? name : "<none>";
}

}  // namespace

TEST(CharacterType, IsUtf8WhateverTheEnvironmentNamesAndTheRestStays) {
  LocaleEnvironment keep;
  const struct {
    const char* name;
    std::map<std::string, std::string> vars;
    const char* ctype;  // the character type the environment names afterwards
  } cases[] = {
      {"no locale at all", {}, "C.UTF-8"},
      {"the C locale", {{"LANG", "C"}}, "C.UTF-8"},
      {"POSIX for the character type alone", {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "POSIX"}}, "C.UTF-8"},
      {"a UTF-8 locale that is not installed", {{"LANG", "xx_XX.UTF-8"}}, "C.UTF-8"},
      {"a locale of another character set", {{"LANG", "zh_CN.GB18030"}}, "C.UTF-8"},
      {"LC_ALL outranking a UTF-8 LANG", {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}, {"LC_MESSAGES", "C.UTF-8"}}, "C.UTF-8"},
      {"a UTF-8 LANG", {{"LANG", "C.UTF-8"}}, "C.UTF-8"},
      {"a UTF-8 LC_ALL", {{"LC_ALL", "C.utf8"}, {"LC_CTYPE", "C"}}, "C.utf8"},
      {"a UTF-8 character type alone", {{"LANG", "C"}, {"LC_CTYPE", "C.utf8"}}, "C.utf8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocaleEnvironment::set(c.vars);
    std::vector<std::string> others;
    for (int category : kOtherCategories) others.push_back(fromEnvironment(category));

    platform::useUtf8CharacterType();

    ASSERT_EQ(fromEnvironment(LC_CTYPE), c.ctype);
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    std::vector<std::string> othersAfter;
    for (int category : kOtherCategories) othersAfter.push_back(fromEnvironment(category));
    EXPECT_EQ(othersAfter, others);
  }
}
