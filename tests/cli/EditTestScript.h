#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliMain.h"
#include "files/ProjectFile.h"
#include "project/Project.h"
#include "project/ProjectReset.h"
#include "support/TemporaryFolder.h"

namespace trelvo::test {

// What an edit run gave: the exit status, both streams and, when OUT was
// written, the dump of it.
struct Edited {
    int status = -1;
    std::string out;
    std::string err;
    std::optional<nlohmann::json> song;
};

inline int runWords(const std::vector<std::string>& words, std::string& out, std::string& err) {
    EnvironmentLookup environment = [](std::string_view) -> std::optional<std::string> {
        return {};
    };
    std::ostringstream outStream, errStream;
    const int status = cli::runCli(words, environment, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return status;
}

// A new song as the program makes it, changed by `build`, saved as in.trelvo.
inline std::filesystem::path saveSong(const TemporaryFolder& folder,
                                      const std::function<void(Project&)>& build) {
    Project project;
    newProject(project);
    build(project);
    const auto file = folder / "in.trelvo";
    saveProject(project, file);
    return file;
}

// Runs `edit IN OUT SCRIPT` with the script in a file and dumps OUT; with
// `progdir`, the program's folder (and so its environment settings) is that.
inline Edited runEdit(const TemporaryFolder& folder, const std::filesystem::path& in,
                      std::string_view script, std::string_view outName = "out.trelvo",
                      const std::optional<std::filesystem::path>& progdir = {}) {
    const auto scriptFile = folder.write("script.txt", script);
    const auto out = folder / outName;
    std::filesystem::remove(out);
    std::vector<std::string> words{"edit", in.string(), out.string(), scriptFile.string()};
    if (progdir) words.insert(words.begin(), {"--progdir", progdir->string()});
    Edited edited;
    edited.status = runWords(words, edited.out, edited.err);
    if (std::filesystem::exists(out)) {
        std::string dump, ignored;
        if (runWords({"dump", out.string()}, dump, ignored) == 0)
            edited.song = nlohmann::json::parse(dump);
    }
    return edited;
}

// [start, end] of every sequence of a track; an alias adds where its original lies.
inline nlohmann::json spans(const nlohmann::json& song, int track) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& s : song["tracks"][static_cast<std::size_t>(track)]["sequences"]) {
        nlohmann::json span = {s["start"], s["end"]};
        if (!s["alias_of"].is_null()) span.push_back(s["alias_of"]);
        list.push_back(span);
    }
    return list;
}

inline nlohmann::json events(const nlohmann::json& song, int track, int index) {
    return song["tracks"][static_cast<std::size_t>(track)]["sequences"]
               [static_cast<std::size_t>(index)]["events"];
}

}  // namespace trelvo::test
