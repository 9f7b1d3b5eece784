// The restore of the settings file writes to the file a symbolic link names and keeps the
// old file's mode.

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/settings.h"
#include "save_cases.h"
#include "shell/w_config.h"

TEST(SaveTargets, TheSettingsRestoreKeepsTheLinkAndTheMode) {
  harness::expectSavesKeepLinksAndModes({
      {"settings restore", [](const QString& dir) { return dir + "/tavo.ini"; },
       [](const QString& path) { return shell::restoreDefaultSettings(path) == shell::Restore::Done; },
       [](const QString& path) {
         return harness::readFile(path) == platform::defaultSettingsText().toUtf8();
       }},
  });
}
