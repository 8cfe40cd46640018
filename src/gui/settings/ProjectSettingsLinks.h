#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPoint>
#include <QStringList>

#include "gui/widgets/ChannelPopup.h"

namespace trelvo {
class FileRequester;
}

namespace trelvo::gui {

// What the project settings window needs of the program around it.
struct ProjectSettingsLinks {
    // The clusters the routing service lists, read when the window opens.
    std::vector<std::string> clusters;
    FileRequester* files = nullptr;
    // Opens the port links again after the window closed; whether a port's
    // name changed while it was open.
    std::function<void(bool namesChanged)> relinkPorts;
    // The frame rate or the SMPTE start changed what the displays show.
    std::function<void()> positionDisplaysChanged;
    // After a release, a key or the wheel while the window is open (its
    // controls and popups act on the project at once): what Undo in the main
    // window would act on may have changed.
    std::function<void()> edited;
    // Another sampler project was chosen: the sampler is asked to open it.
    std::function<void(const std::string& path)> openSamplerProject;
    // Opens the channel and port popup; the answer comes when it is committed
    // with another choice, never for Escape (the program's popup asker).
    std::function<void(QPoint, ChannelChoice, const QStringList&, std::function<void(ChannelChoice)>)>
        askChannel;
};

}  // namespace trelvo::gui
