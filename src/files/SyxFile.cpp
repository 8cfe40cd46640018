/*
 * Moves SysEx messages between a library group and a raw file. Reading takes the whole file into
 * memory, splits it with parseSyx and copies each message into a buffer that the library receives.
 * Writing gathers small messages into a chunk and hands it to an atomic writer, whose commit
 * decides whether the file is replaced.
 */
#include "files/SyxFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "catalog/Catalog.h"
#include "platform/files/ReadFile.h"
#include "project/Project.h"
#include "sysex/SysExLibrary.h"

namespace trelvo {

namespace {

constexpr int kErrorInFileText = 268;

// Writes go out in pieces of about this size, so that a file of many small
// messages costs few system calls.
constexpr std::size_t kWriteChunkBytes = std::size_t{1} << 16;

}  // namespace

SyxLoadResult readSyxFile(Project& project, SysExGroup& group, const std::filesystem::path& file) {
    SyxLoadResult result;
    const std::optional<std::string> content = readRegularFile(file, kMaxSyxFileBytes);
    if (!content) return result;
    result.opened = true;

    SysExLibrary& library = project.sysex;
    const std::string baseName = file.filename().string();
    // Must come before the parse, because the callback draws a name from the counter for each
    // message it copies.
    library.resetMessageCounter();
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(content->data()), content->size());
    // The callback runs during the parse, so messages ahead of a fault are already in the group:
    // F0 01 F7 00 appends one message, then gives false at the 00.
    result.complete = parseSyx(bytes, [&](std::span<const std::uint8_t> message) {
        // A message whose copy can't be had takes no number.
        ByteBuffer data = tryAllocateBytes(message.size());
        // Leaves only the callback. The parse goes on, so complete can be true while appended is
        // lower than the number of messages in the file.
        if (!data) return;
        std::memcpy(data.get(), message.data(), message.size());
        if (library.addSysExMessage(group, library.nextMessageName(baseName).view(),
                                    static_cast<std::uint32_t>(message.size()),
                                    std::move(data)) != nullptr) {
            ++result.appended;
        }
    });
    if (!result.complete) project.requester().showMessage(catalogText(kErrorInFileText));
    return result;
}

IoStatus writeSyxFile(std::span<const SysExMessage* const> messages,
                      const std::filesystem::path& file) {
    AtomicFileWriter writer(file);
    std::string chunk;
    chunk.reserve(kWriteChunkBytes);
    for (const SysExMessage* message : messages) {
        const std::span<const std::uint8_t> bytes = message->bytes();
        const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Flushing first keeps the file in message order, also ahead of a large message that
        // bypasses the chunk. With 65000 bytes waiting, a message of 600 would make 65600, over
        // 65536, so the 65000 go out first.
        if (chunk.size() + view.size() > kWriteChunkBytes) {
            writer.write(chunk);
            chunk.clear();
        }
        if (view.size() >= kWriteChunkBytes) {
            writer.write(view);
        } else {
            chunk.append(view);
        }
    }
    writer.write(chunk);
    return writer.commit();
}

}  // namespace trelvo
