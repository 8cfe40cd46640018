#include <ostream>

#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "cli/EditRequester.h"
#include "editing/EditorTitle.h"

namespace trelvo::cli {

namespace {

EditStatus answer(EditContext& context, const EditArguments& args) {
    context.requester.queueAnswer(intOf(args[0]));
    return EditStatus::done();
}

// The whole editor title: it shows the labels Undo and Redo would reach.
EditStatus printUndo(EditContext& context, const EditArguments&) {
    context.out << editorTitle(context.project, context.editor) << '\n';
    return EditStatus::done();
}

}  // namespace

void addScriptCommands(EditCommandList& commands) {
    commands.push_back({"answer", {number("N", 0, 99)}, answer});
    commands.push_back({"print-undo", {}, printUndo});
}

}  // namespace trelvo::cli
