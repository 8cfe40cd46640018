#pragma once

#include <array>

#include <QString>

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// One line of an info panel section: its label and up to three values, at
// the value column and 22 and 44 pixels right of it (channel and port;
// program, bank MSB and bank LSB).
struct InfoLine {
    QString label;
    std::array<QString, 3> values;
};

struct InfoSection {
    bool shown = true;  // the sequence section only while sequences are marked
    std::array<InfoLine, 4> lines;
};

inline constexpr int kInfoSections = 4;
// A section by its place in the panel, from the left.
enum InfoSectionIndex : int { kSongSection = 0, kEditSection, kTrackSection, kSequenceSection };
// Sets of sections to redraw are masks of these bits; 0 stands for all.
constexpr unsigned sectionBit(InfoSectionIndex section) {
    return 1u << static_cast<unsigned>(section);
}

// What the panel shows of the project: the song, the edit position's
// markers, the active track and the marked sequences ("***" where they
// differ).
std::array<InfoSection, kInfoSections> infoPanelContent(const Project& project);

}  // namespace trelvo::gui
