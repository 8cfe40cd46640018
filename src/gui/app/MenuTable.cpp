/*
 * Holds the menu strips as constant tables and hands them out as spans. Small constexpr helpers
 * build the entries, two macros supply the Program and Project menus that the strips share, and
 * menuEntries picks the table for a strip. Order carries the structure: an entry belongs to the
 * title before it, a sub-item to the submenu before it. automationLaneFor works from the command
 * codes alone and does not read the tables.
 */
#include "gui/app/MenuTable.h"

namespace trelvo::gui {

namespace {

using K = MenuEntryKind;

constexpr MenuEntry title(int label) { return {K::Title, label}; }
constexpr MenuEntry item(int label, char key, int code, bool structure = false) {
    return {K::Item, label, key, code, false, structure};
}
// The key stays 0, so the entry has no Ctrl shortcut of its own; showsDel fills the key column
// instead.
constexpr MenuEntry delItem(int label, int code, bool structure = false) {
    return {K::Item, label, 0, code, true, structure};
}
// The fields are filled by position: the two false values are showsDel and structure. Reordering
// the bools in MenuEntry would change their meaning without a compile error.
constexpr MenuEntry shiftItem(int label, char key, int code) {
    return {K::Item, label, key, code, false, false, true};
}
constexpr MenuEntry sub(int label) { return {K::SubMenu, label}; }
constexpr MenuEntry subItem(int label, char key, int code, bool structure = false) {
    return {K::SubItem, label, key, code, false, structure};
}
constexpr MenuEntry bar() { return {K::Separator}; }

// A macro because one array cannot be spliced into another's initializer. It ends without a comma,
// so the place that uses it adds one.
#define TRELVO_PROGRAM_MENU                                                    \
    title(98), item(99, 0, code::kAbout), bar(), item(100, 'U', code::kEnvironment), \
        item(101, 0, code::kSnapshot), bar(), item(102, 'Q', code::kQuit)

#define TRELVO_PROJECT_MENU                                                                     \
    title(103), item(104, 'N', code::kNew), item(105, 'L', code::kLoad),                        \
        item(106, 0, code::kImportSmf), bar(), item(107, 'S', code::kSave),                     \
        item(108, 0, code::kSaveAs), item(284, 0, code::kSaveStart),                            \
        item(109, 0, code::kExportSmf), bar(), item(110, 'E', code::kSettings),                 \
        item(111, 'Y', code::kSysExManager), item(112, 'X', code::kMixer),                      \
        item(113, 0, code::kTransformer), bar(), item(114, 0, code::kSendPrograms),             \
        item(115, 0, code::kSendSysEx), item(116, 0, code::kSendMix),                           \
        item(117, '-', code::kAllNotesOff)

// Labels may repeat (142 to 144 serve both curves and sequences); the code tells the commands
// apart. Keys do not repeat, counting those from the shared macros, except Z, where Shift
// separates redo from undo.
constexpr MenuEntry kMainStrip[] = {
    TRELVO_PROGRAM_MENU,
    TRELVO_PROJECT_MENU,
    // The project history: the labels follow the steps (MenuActions).
    title(150),
    item(151, 'Z', code::kUndo),
    shiftItem(152, 'Z', code::kRedo),
    title(118),
    item(119, 'H', code::kTrackAdd, true),
    item(120, 'P', code::kTrackDuplicate, true),
    item(121, 'D', code::kTrackDelete),
    bar(),
    item(122, 'M', code::kTrackMute),
    item(123, ',', code::kTrackSolo),
    item(124, '.', code::kAllMutesOff),
    title(125),
    item(126, '1', 506),
    item(127, '2', 507),
    item(128, '3', 508),
    item(129, '4', 509),
    item(130, '5', 510),
    item(131, '6', 511),
    item(132, '7', 512),
    item(133, '8', 513),
    item(134, '0', code::kLaneHide),
    bar(),
    item(142, 0, code::kCurveCopy),
    item(143, 0, code::kCurvePaste),
    item(144, 0, code::kCurveDelete),
    bar(),
    item(135, 0, code::kCurveToSequence),
    item(136, 0, code::kCurveFromSequences),
    title(137),
    sub(138),
    subItem(139, 0, code::kMarkAllInTrack, true),
    subItem(140, 0, code::kMarkAllInSong, true),
    subItem(141, 0, code::kMarkFromPosition, true),
    item(262, 'A', code::kSetLoopAroundMarked, true),
    bar(),
    item(142, 'C', code::kSeqCopy, true),
    item(143, 'V', code::kSeqPaste, true),
    delItem(144, code::kSeqDelete, true),
    bar(),
    item(145, 'O', code::kSeqQuantize, true),
    item(146, 'I', code::kSeqSplit, true),
    item(147, 'T', code::kSeqSubdivide, true),
    item(148, 'J', code::kSeqMerge, true),
    item(149, 'R', code::kSeqAliasToReal, true),
};

constexpr MenuEntry kToolStrip[] = {TRELVO_PROGRAM_MENU, TRELVO_PROJECT_MENU};

// Undo and redo reuse labels 151 and 152 but send 300 and 301, not the project history's codes.
// One command may stand in two menus: Ctrl+A and Ctrl+K both send 604.
constexpr MenuEntry kEditorStrip[] = {
    TRELVO_PROGRAM_MENU,
    TRELVO_PROJECT_MENU,
    title(150),
    item(151, 'Z', 300),
    item(152, 0, 301),
    title(153),
    sub(154),
    subItem(155, 'M', 605),
    subItem(156, 0, 606),
    subItem(257, 0, 607),
    subItem(157, 0, 608),
    subItem(158, 0, 609),
    bar(),
    delItem(159, 600),
    bar(),
    sub(160),
    subItem(161, 'O', 601),
    subItem(162, 0, 602),
    subItem(163, '9', 603),
    bar(),
    item(164, 'A', 604),
    item(165, 'P', 610),
    title(166),
    item(167, 'I', 701),
    bar(),
    item(168, 'H', 700),
    delItem(169, 600),
    bar(),
    item(170, 'R', 702),
    item(171, 'K', 604),
    item(172, 'G', 703),
};

#undef TRELVO_PROGRAM_MENU
#undef TRELVO_PROJECT_MENU

}  // namespace

// The spans view static arrays, so they stay valid for the whole run.
std::span<const MenuEntry> menuEntries(MenuStrip strip) {
    switch (strip) {
        case MenuStrip::Tool:
            return kToolStrip;
        case MenuStrip::Editor:
            return kEditorStrip;
        case MenuStrip::Main:
            break;
    }
    return kMainStrip;
}

// Codes 506 to 513 give lanes 1 to 8, so 508 gives 508 - 506 + 1 = 3. This needs the lane codes to
// stay consecutive and kLaneHide to follow the last. Since 0 is a real answer, callers must test
// for -1.
int automationLaneFor(int commandCode) {
    if (commandCode >= code::kLaneVolume && commandCode < code::kLaneHide)
        return commandCode - code::kLaneVolume + 1;
    if (commandCode == code::kLaneHide) return 0;
    return -1;
}

}  // namespace trelvo::gui
