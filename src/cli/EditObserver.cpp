#include "cli/EditObserver.h"

#include "editing/EditorSession.h"
#include "model/Sequence.h"

namespace trelvo::cli {

void EditObserver::closeEditorFor(const Sequence& sequence) {
    // The editor holds an original; an alias of it going away leaves it shown.
    if (editor_.sequence() == &sequence) editor_.close();
}

}  // namespace trelvo::cli
