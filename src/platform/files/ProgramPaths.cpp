/*
 * Turns names that start with the prefix into paths and passes other names through.
 * fromEnvironment() settles the two base folders once; the resolving methods then strip the prefix
 * with relativeToPrefix() and join the rest to one of them. Reads choose by whether the user copy
 * exists, writes by whether the program folder takes files. Both ask the disk on each call for a
 * prefixed name, so the answer can change during a run.
 */
#include "platform/files/ProgramPaths.h"

#include <unistd.h>

#include <system_error>
#include <utility>

namespace trelvo {

namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& path) {
    // With an error_code a path that can't be examined counts as no folder instead of throwing.
    std::error_code error;
    return fs::is_directory(path, error);
}

bool pathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The innermost folder of `path` that exists: a file can be written when that
// folder lets us create the missing ones below it.
fs::path nearestExistingFolder(fs::path path) {
    // With only /opt present, /opt/a/b climbs to /opt. A relative path of which nothing exists
    // ends up empty, and the root, being its own parent, stops the loop.
    while (!path.empty() && !isDirectory(path)) {
        fs::path parent = path.parent_path();
        if (parent == path) break;
        path = std::move(parent);
    }
    return path;
}

}  // namespace

ProgramPaths::ProgramPaths(fs::path programDir, fs::path userDir, WritableProbe isWritable)
    : programDir_(std::move(programDir)),
      userDir_(std::move(userDir)),
      isWritable_(std::move(isWritable)) {}

ProgramPaths::WritableProbe ProgramPaths::accessProbe() {
    return [](const fs::path& directory) { return ::access(directory.c_str(), W_OK) == 0; };
}

fs::path ProgramPaths::runningExecutable() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable;
}

fs::path ProgramPaths::programDirFor(const fs::path& executable) {
    const fs::path binDir = executable.parent_path();
    // An executable in /usr/bin gives /usr/share/trelvo. The ".." is folded in the text alone,
    // without following symbolic links.
    const fs::path shared = (binDir / ".." / "share" / "trelvo").lexically_normal();
    if (isDirectory(shared / "System")) return shared;
    if (isDirectory(binDir / "System")) return binDir;
    return shared;
}

ProgramPaths ProgramPaths::fromEnvironment(const std::optional<fs::path>& progdirOption,
                                           const EnvironmentLookup& environment,
                                           const fs::path& executable) {
    fs::path programDir;
    // An empty option counts as not given, as does an empty variable below.
    if (progdirOption && !progdirOption->empty()) {
        programDir = *progdirOption;
    } else if (auto fromVariable = environment("TRELVO_PROGDIR");
               fromVariable && !fromVariable->empty()) {
        programDir = *fromVariable;
    } else {
        programDir = programDirFor(executable);
    }

    fs::path configHome;
    if (auto xdg = environment("XDG_CONFIG_HOME");
        xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) {
        configHome = *xdg;  // the XDG rules say to ignore relative values
    } else if (auto home = environment("HOME"); home && !home->empty()) {
        configHome = fs::path(*home) / ".config";
    } else {
        configHome = programDir;  // nowhere else to go: keep writes beside the program
    }
    return ProgramPaths(std::move(programDir), configHome / "trelvo");
}

std::optional<fs::path> ProgramPaths::relativeToPrefix(std::string_view name) const {
    if (!name.starts_with(kPrefix)) return std::nullopt;
    std::string_view rest = name.substr(kPrefix.size());
    // Joining an absolute path would replace the base folder, so "PROGDIR:/System/a" has to become
    // "System/a" here.
    while (rest.starts_with('/'))
        rest.remove_prefix(1);
    return fs::path(rest);
}

fs::path ProgramPaths::resolve(std::string_view name) const {
    if (auto relative = relativeToPrefix(name)) return programDir_ / *relative;
    return fs::path(name);
}

fs::path ProgramPaths::resolveForRead(std::string_view name) const {
    if (auto relative = relativeToPrefix(name)) {
        fs::path userCopy = userDir_ / *relative;
        if (pathExists(userCopy)) return userCopy;
        return programDir_ / *relative;
    }
    return fs::path(name);
}

fs::path ProgramPaths::resolveForWrite(std::string_view name) const {
    auto relative = relativeToPrefix(name);
    if (!relative) return fs::path(name);
    fs::path inProgramDir = programDir_ / *relative;
    fs::path folder = nearestExistingFolder(inProgramDir.parent_path());
    // The probe needs a folder that exists, so it gets the nearest one rather than the file's own.
    // An empty result means there is none, and the user copy is taken.
    if (!folder.empty() && isWritable_(folder)) return inProgramDir;
    return userDir_ / *relative;
}

fs::path ProgramPaths::resolveForWriteMakingFolder(std::string_view name) const {
    fs::path path = resolveForWrite(name);
    if (relativeToPrefix(name)) {
        // A folder that can't be made shows as the write's own error.
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
    }
    return path;
}

}  // namespace trelvo
