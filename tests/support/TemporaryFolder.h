/*
 * Gives a test a private folder on disk and helpers for small files in it. The constructor creates
 * the folder at once, write() and read() join relative paths to it and leave the work to the two
 * free functions, and the destructor deletes the whole tree. Paths taken from the object therefore
 * name nothing real once it is gone.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace trelvo::test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trelvo-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable string, and creates the
        // folder under that unique name.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        // Given an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes `content` to a path inside the folder, creating the folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::string_view content) const;
    std::string read(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

inline void writeTextFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the text can be read back at
    // once.
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string readTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::filesystem::path TemporaryFolder::write(const std::filesystem::path& relative,
                                                    std::string_view content) const {
    const std::filesystem::path file = path_ / relative;
    writeTextFile(file, content);
    return file;
}

inline std::string TemporaryFolder::read(const std::filesystem::path& relative) const {
    return readTextFile(path_ / relative);
}

}  // namespace trelvo::test
