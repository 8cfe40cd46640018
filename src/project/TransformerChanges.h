#pragma once

#include <memory>

#include "project/HistoryStep.h"

namespace trelvo {

class Project;

// The controller transformer list, entry by entry (name, controllers, active)
// in its order. Putting it back builds the list anew, so a window showing it
// is told to refresh.
class TransformerCapture {
public:
    TransformerCapture();
    ~TransformerCapture();
    TransformerCapture(const TransformerCapture&) = delete;
    TransformerCapture& operator=(const TransformerCapture&) = delete;

    void capture(const Project& project);
    std::unique_ptr<HistoryChange> takeChange(const Project& project);

    struct State;

private:
    std::unique_ptr<State> before_;
};

}  // namespace trelvo
