#include "project/TransformerChanges.h"

#include "project/Project.h"

namespace trelvo {

TransformerSnapshot TransformerSnapshot::of(const Project& project) {
    TransformerSnapshot snapshot;
    for (const TransformerEntry* e = project.transformers.first(); e != nullptr; e = e->next())
        snapshot.entries.push_back({e->name(), e->original(), e->destination(), e->active()});
    return snapshot;
}

// The players read only the list's atomic table, so it is rebuilt while they run.
void TransformerSnapshot::applyTo(Project& project) const {
    TransformerList& list = project.transformers;
    list.clearTransformers();
    // New entries go to the head: the last one first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        TransformerEntry* e = list.addTransformer(it->name.view());
        if (e == nullptr) break;
        list.setOriginal(*e, it->original);
        list.setDestination(*e, it->destination);
        list.setActive(*e, it->active);
    }
    project.observer().refreshTransformers();
}

}  // namespace trelvo
