#include "platform/char_type.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

bool isUtf8(const char* codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// The categories LC_ALL stands for besides the character type.
const char* const kOtherCategories[] = {"LC_COLLATE",  "LC_MONETARY", "LC_NUMERIC",     "LC_TIME",
                                        "LC_MESSAGES", "LC_PAPER",    "LC_NAME",        "LC_ADDRESS",
                                        "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

}  // namespace

void useUtf8CharacterType() {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  // What the environment names, as the C library reads it: a locale that is not installed
  // leaves the character type as it was.
  const bool named = std::setlocale(LC_CTYPE, "") != nullptr && isUtf8(nl_langinfo(CODESET));
  const char* utf8 = nullptr;
  if (!named) {
    for (const char* candidate : {"C.UTF-8", "C.utf8"})
      if (std::setlocale(LC_CTYPE, candidate)) {
        utf8 = candidate;
        break;
      }
  }
  std::setlocale(LC_CTYPE, before.c_str());
  if (!utf8) return;
  // LC_ALL outranks LC_CTYPE: it gives way to its value in each other category.
  if (const char* all = std::getenv("LC_ALL"); all && *all) {
    const std::string value = all;
    for (const char* category : kOtherCategories) setenv(category, value.c_str(), 1);
    unsetenv("LC_ALL");
  }
  setenv("LC_CTYPE", utf8, 1);
}

}  // namespace platform
