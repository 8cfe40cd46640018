// The CTRL chunk: the controller transformers, from the front of the list.
// Each one read is put at the front; once all are read they are turned
// around, so the list comes back in the order it was saved (the newest first, which
// is also the one that wins for its controller).
#include <cstddef>
#include <cstdint>

#include "files/ProjectChunks.h"
#include "files/RecordValues.h"
#include "project/Project.h"

namespace trelvo {

void readTransformerChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    TransformerList& list = load.project.transformers;
    TransformerEntry* entry = nullptr;  // none also when memory ran out
    std::size_t added = 0;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        if (record->tag == 0x0002) {
            entry = list.addTransformer(record->text());
            if (entry != nullptr) ++added;
            continue;
        }
        if (entry == nullptr) continue;
        switch (record->tag) {
            case 0x0010:
                list.setOriginal(*entry, lowSigned8(v));
                break;
            case 0x0020:
                list.setDestination(*entry, lowSigned8(v));
                break;
            case 0x0030:
                list.setActive(*entry, unsigned16(v) != 0);
                break;
            default:
                break;
        }
    }
    list.reverseNewest(added);
}

void writeTransformerChunk(const Project& project, TagRecordWriter& out) {
    for (const TransformerEntry* entry = project.transformers.first(); entry != nullptr;
         entry = entry->next()) {
        out.writeString(0x0002, entry->name().view());
        out.write16(0x0010, widened(entry->original()));
        out.write16(0x0020, widened(entry->destination()));
        out.write16(0x0030, entry->active() ? 1 : 0);
    }
}

}  // namespace trelvo
