#include "cli/EditObserver.h"

#include "editing/EditorSession.h"
#include "model/Sequence.h"

namespace trelvo::cli {

void EditObserver::closeEditorFor(const Sequence& sequence) {
    if (editor_.sequence() == &sequence.source()) editor_.close();
}

}  // namespace trelvo::cli
