#pragma once

#include "model/ModelObserver.h"

namespace trelvo {
class EditorSession;
}

namespace trelvo::cli {

// Closes the editor when the model removes the sequence it shows, as the
// editor window closes.
class EditObserver final : public ModelObserver {
public:
    explicit EditObserver(EditorSession& editor) : editor_(editor) {}
    void closeEditorFor(const Sequence& sequence) override;

private:
    EditorSession& editor_;
};

}  // namespace trelvo::cli
