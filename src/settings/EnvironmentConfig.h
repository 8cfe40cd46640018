#pragma once

#include <string>
#include <string_view>

#include "platform/files/AtomicFile.h"
#include "platform/files/ProgramPaths.h"
#include "settings/EnvironmentSettings.h"

namespace trelvo {

inline constexpr std::string_view kEnvironmentConfigName = "PROGDIR:System/environment.config";

// Applies the key=value lines of an environment file to `settings`. Unknown
// keys are skipped; numbers are cut to their setting's width, unchecked;
// strings replace the old value; a repeated key takes its last value.
void parseEnvironmentConfig(EnvironmentSettings& settings, std::string_view text);

// One "key=value\n" line per setting, in the file's fixed order.
std::string formatEnvironmentConfig(const EnvironmentSettings& settings);

// Reads the environment file into `settings`. Returns false, leaving the
// values as they were, when there is no readable regular file.
bool readEnvironmentConfig(EnvironmentSettings& settings, const ProgramPaths& paths);

// Replaces the environment file in one step, so a failure leaves the old file
// as it was. The program does not report failures; the status is for tests.
IoStatus writeEnvironmentConfig(const EnvironmentSettings& settings, const ProgramPaths& paths);

}  // namespace trelvo
