// The SYSX chunk: the SysEx library's groups, each followed by its messages.
#include <cstdint>
#include <cstring>

#include "catalog/Catalog.h"
#include "files/ProjectChunks.h"
#include "files/RecordValues.h"
#include "model/PortTable.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// Gives a message without data the bytes of a 0x0113 record.
void readMessageData(Project& project, SysExMessage& message, std::span<const std::uint8_t> bytes) {
    if (message.length != 0 || message.data || bytes.empty()) return;
    ByteBuffer data = tryAllocateBytes(bytes.size());
    if (data) std::memcpy(data.get(), bytes.data(), bytes.size());
    message.data = SharedBytes::adopt(std::move(data));
    if (!message.data) {
        project.requester().showMessage(catalogText(227));
        return;
    }
    message.length = static_cast<std::uint32_t>(bytes.size());
}

}  // namespace

void readSysExChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Project& project = load.project;
    SysExLibrary& library = project.sysex;
    // A group or message that could not be had takes the records that would
    // fill it with it.
    SysExGroup* group = nullptr;
    SysExMessage* message = nullptr;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0002:
                group = library.addSysExGroup(record->text());
                message = nullptr;
                break;
            case 0x0010:
                // The port indexes the port table: a damaged one is passed over.
                if (group != nullptr && lowUnsigned8(v) < kOutputPorts)
                    group->outputPort = lowUnsigned8(v);
                break;
            case 0x0020:
                if (group != nullptr) group->locked = unsigned16(v);
                break;
            case 0x0102:
                if (group != nullptr)
                    message = library.addSysExMessage(*group, record->text(), 0, {});
                break;
            case 0x0113:
                if (message != nullptr) readMessageData(project, *message, record->data);
                break;
            default:
                break;
        }
    }
}

void writeSysExChunk(const Project& project, TagRecordWriter& out) {
    for (const SysExGroup* group = project.sysex.firstGroup(); group != nullptr;
         group = group->next) {
        out.writeString(0x0002, group->name.view());
        out.write16(0x0010, group->outputPort);
        out.write16(0x0020, group->locked);
        for (const SysExMessage* message = group->firstMessage; message != nullptr;
             message = message->next) {
            out.writeString(0x0102, message->name.view());
            const std::size_t mark = out.beginBytes(0x0113);
            out.buffer().putBytes(message->bytes());
            out.endBytes(mark);
        }
    }
}

}  // namespace trelvo
