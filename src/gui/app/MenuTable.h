#pragma once

#include <cstdint>
#include <span>

namespace trelvo::gui {

// The three menu strips: the main window's, the tool windows' (Program and
// Project only) and the editor's.
enum class MenuStrip { Main, Tool, Editor };

enum class MenuEntryKind : std::uint8_t { Title, Item, SubMenu, SubItem, Separator };

// One line of a strip: its label's catalog number, its shortcut key (used with
// Ctrl; 0 for none), its command code (0 for titles and submenus).
struct MenuEntry {
    MenuEntryKind kind;
    int label = 0;
    char key = 0;
    std::int32_t code = 0;
    // Shows "Del" where others show their key: Delete works without Ctrl.
    bool showsDel = false;
    // Restructures sequence lists: disabled while the player runs.
    bool structure = false;
    // The shortcut is Ctrl+Shift + the key.
    bool withShift = false;
};

// The entries of a strip in menu order: each Title starts a menu; a SubMenu
// starts a submenu whose SubItems follow it.
std::span<const MenuEntry> menuEntries(MenuStrip strip);

// Command codes the menus carry and the dispatchers act on.
namespace code {
inline constexpr int kAbout = 100;
inline constexpr int kEnvironment = 101;
inline constexpr int kSnapshot = 102;
inline constexpr int kQuit = 103;
inline constexpr int kNew = 200;
inline constexpr int kLoad = 201;
inline constexpr int kSave = 202;
inline constexpr int kSaveAs = 203;
inline constexpr int kSaveStart = 204;
inline constexpr int kImportSmf = 205;
inline constexpr int kExportSmf = 206;
inline constexpr int kSettings = 207;
inline constexpr int kSysExManager = 208;
inline constexpr int kMixer = 209;
inline constexpr int kTransformer = 210;
inline constexpr int kSendPrograms = 211;
inline constexpr int kSendSysEx = 212;
inline constexpr int kSendMix = 213;
inline constexpr int kAllNotesOff = 214;
inline constexpr int kUndo = 215;  // the project history's; the editor's are 300 and 301
inline constexpr int kRedo = 216;
inline constexpr int kTrackDelete = 500;
inline constexpr int kTrackMute = 501;
inline constexpr int kTrackAdd = 502;
inline constexpr int kTrackDuplicate = 503;
inline constexpr int kTrackSolo = 504;
inline constexpr int kAllMutesOff = 505;
inline constexpr int kLaneVolume = 506;    // lanes 1..8 are 506..513
inline constexpr int kLaneHide = 514;      // lane 0
inline constexpr int kCurveDelete = 515;
inline constexpr int kCurveCopy = 516;
inline constexpr int kCurvePaste = 517;
inline constexpr int kCurveToSequence = 518;
inline constexpr int kCurveFromSequences = 519;
inline constexpr int kSeqCopy = 400;
inline constexpr int kSeqPaste = 401;
inline constexpr int kSeqDelete = 402;
inline constexpr int kSeqQuantize = 403;
inline constexpr int kSeqSplit = 404;
inline constexpr int kSeqMerge = 405;
inline constexpr int kSeqAliasToReal = 406;
inline constexpr int kSeqSubdivide = 407;
inline constexpr int kMarkAllInSong = 408;
inline constexpr int kMarkAllInTrack = 409;
inline constexpr int kMarkFromPosition = 410;
inline constexpr int kSetLoopAroundMarked = 411;
}  // namespace code

// The automation lane a lane command shows (506..514), or -1 for other codes.
int automationLaneFor(int commandCode);

}  // namespace trelvo::gui
