#pragma once

#include <cstdint>

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The note the editor sounds while a note or a key is held: on the edited
// track's output port, on its fixed channel (or the note's own without one).
// One key at a time: a new one stops the old first. Whoever holds it stops
// it when the press ends, the window closes or loses the focus, the face
// changes or the player starts or stops. Application thread.
class NotePreview {
public:
    explicit NotePreview(Project& project) : project_(project) {}
    ~NotePreview() { stop(); }
    NotePreview(const NotePreview&) = delete;
    NotePreview& operator=(const NotePreview&) = delete;

    void setTrack(int track) {
        stop();
        track_ = track;
    }
    void sound(int key, int velocity, int channel);
    void stop();
    int soundingKey() const { return key_; }

private:
    Project& project_;
    int track_ = -1;
    int key_ = -1;
    int port_ = 0;
    int channel_ = 0;
};

}  // namespace trelvo::gui
