#include "project/TransformerChanges.h"

#include <cstdint>
#include <vector>

#include "project/Project.h"

namespace trelvo {

namespace {

struct TransformerValues {
    Name name;
    std::int8_t original = 0;
    std::int8_t destination = 0;
    bool active = true;
    bool operator==(const TransformerValues&) const = default;
};

std::vector<TransformerValues> valuesOf(const TransformerList& list) {
    std::vector<TransformerValues> values;
    for (const TransformerEntry* e = list.first(); e != nullptr; e = e->next())
        values.push_back({e->name(), e->original(), e->destination(), e->active()});
    return values;
}

class TransformerChange final : public HistoryChange {
public:
    TransformerChange(std::vector<TransformerValues> before, std::vector<TransformerValues> after)
        : before_(std::move(before)), after_(std::move(after)) {}

    void undo(Project& project) override { apply(project, before_); }
    void redo(Project& project) override { apply(project, after_); }
    std::size_t bytes() const override {
        return sizeof(*this) + (before_.size() + after_.size()) * sizeof(TransformerValues);
    }
    // The players read only the list's atomic table.
    bool needsStoppedPlayer() const override { return false; }

private:
    static void apply(Project& project, const std::vector<TransformerValues>& values) {
        TransformerList& list = project.transformers;
        list.clearTransformers();
        // New entries go to the head: the last one first.
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            TransformerEntry* e = list.addTransformer(it->name.view());
            if (e == nullptr) break;
            list.setOriginal(*e, it->original);
            list.setDestination(*e, it->destination);
            list.setActive(*e, it->active);
        }
        project.observer().refreshTransformers();
    }

    std::vector<TransformerValues> before_;
    std::vector<TransformerValues> after_;
};

}  // namespace

struct TransformerCapture::State {
    std::vector<TransformerValues> values;
};

TransformerCapture::TransformerCapture() = default;
TransformerCapture::~TransformerCapture() = default;

void TransformerCapture::capture(const Project& project) {
    before_ = std::make_unique<State>();
    before_->values = valuesOf(project.transformers);
}

std::unique_ptr<HistoryChange> TransformerCapture::takeChange(const Project& project) {
    if (!before_) return nullptr;
    std::vector<TransformerValues> after = valuesOf(project.transformers);
    std::unique_ptr<State> before = std::move(before_);
    if (after == before->values) return nullptr;
    return std::make_unique<TransformerChange>(std::move(before->values), std::move(after));
}

}  // namespace trelvo
