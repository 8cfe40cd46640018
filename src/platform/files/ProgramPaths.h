#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/env/EnvironmentVariables.h"

namespace trelvo {

// Resolves the "PROGDIR:" prefix of the program's own file names, such as
// "PROGDIR:System/environment.config".
//
// PROGDIR: is the folder that holds the program's System/ folder: the build
// tree's share/trelvo when run from a build, the installed share/trelvo
// otherwise. When that folder cannot be written (a system-wide install), files
// the program writes go to a per-user copy under $XDG_CONFIG_HOME/trelvo/ with
// the same relative path, and reads prefer that copy once it exists.
class ProgramPaths {
public:
    // Tells whether a file may be created inside an existing directory.
    // Replaceable because tests run as root, where permission bits don't bite.
    using WritableProbe = std::function<bool(const std::filesystem::path& directory)>;

    static constexpr std::string_view kPrefix = "PROGDIR:";

    ProgramPaths(std::filesystem::path programDir, std::filesystem::path userDir,
                 WritableProbe isWritable = accessProbe());

    // Picks the program folder: the --progdir option, else TRELVO_PROGDIR,
    // else the folder found next to the executable. The per-user folder is
    // $XDG_CONFIG_HOME/trelvo, or ~/.config/trelvo without that variable.
    static ProgramPaths fromEnvironment(const std::optional<std::filesystem::path>& progdirOption,
                                        const EnvironmentLookup& environment,
                                        const std::filesystem::path& executable);

    // The folder next to the executable that holds System/: <exe>/../share/trelvo
    // when that has a System/ folder, else the executable's own folder when it
    // has one, else <exe>/../share/trelvo.
    static std::filesystem::path programDirFor(const std::filesystem::path& executable);

    // The path of the running executable (/proc/self/exe).
    static std::filesystem::path runningExecutable();

    static WritableProbe accessProbe();

    const std::filesystem::path& programDir() const { return programDir_; }
    const std::filesystem::path& userDir() const { return userDir_; }

    // Maps the prefix onto the program folder; other names come back unchanged.
    std::filesystem::path resolve(std::string_view name) const;

    // Where to read a file: the per-user copy when the name has the prefix and
    // that copy exists, else the program folder's file.
    std::filesystem::path resolveForRead(std::string_view name) const;

    // Where to write a file: in the program folder when it can be written
    // there, else the per-user copy. Creates no directories.
    std::filesystem::path resolveForWrite(std::string_view name) const;

    // resolveForWrite, and for a name with the prefix the folder it goes to is
    // made when missing: those folders are the program's own (System/, or the
    // per-user copy of it). Any other name is the user's path, left as it is,
    // so that writing into a folder that does not exist fails.
    std::filesystem::path resolveForWriteMakingFolder(std::string_view name) const;

private:
    std::optional<std::filesystem::path> relativeToPrefix(std::string_view name) const;

    std::filesystem::path programDir_;
    std::filesystem::path userDir_;
    WritableProbe isWritable_;
};

}  // namespace trelvo
