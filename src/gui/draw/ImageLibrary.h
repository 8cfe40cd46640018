#pragma once

#include <array>
#include <filesystem>

#include <QImage>
#include <QString>

namespace trelvo {
class ProgramPaths;
}

namespace trelvo::gui {

// The transport bar's buttons. The first eleven also have a pressed state
// (the file name with "_S"); Play and Rec have an active state instead.
enum class ButtonImage : int {
    Prev,
    Next,
    Stop,
    Play,
    Rec,
    MRec,
    MPlay,
    Loop,
    Follow,
    Thru,
    Sync,
    PlayActive,
    RecActive,
};
inline constexpr int kButtonImageCount = 13;
inline constexpr int kPressableButtonCount = 11;

// Pictures that views copy rectangles from.
enum class Picture : int {
    MeterOff,
    MeterOn,
    MeterInactive,
    Poti,
    PanBackground,
    PanBackgroundActive,
    PanPointer,
    Automation,
    KeyWhite,
    KeyBlack,
    MuteOff,
    MuteOn,
};
inline constexpr int kPictureCount = 12;

// The images of "PROGDIR:System/Graphics/", PNG files named as the images
// ("Button_Play.png", "Button_Play_S.png", "Gui_Poti.png", "Titel.png").
// Loaded once; an image whose file is missing or unreadable stays a null
// QImage, which the views draw as nothing while their controls keep working.
class ImageLibrary {
public:
    static constexpr const char* kFolder = "PROGDIR:System/Graphics/";
    static constexpr const char* kTitlePicture = "Titel";

    ImageLibrary() = default;  // every image missing

    // Each file is read where ProgramPaths finds it (a per-user copy first).
    explicit ImageLibrary(const ProgramPaths& paths);
    // Every file from one folder.
    explicit ImageLibrary(const std::filesystem::path& folder);

    // Play and Rec active have no pressed state: pressed gives the same image.
    const QImage& button(ButtonImage image, bool pressed = false) const;
    const QImage& picture(Picture picture) const;

    // How many of the files could not be loaded.
    int missingCount() const;

    // "Button_Prev", "Button_Prev_S", "Gui_Meter_off" ... without ".png".
    static QString name(ButtonImage image, bool pressed = false);
    static QString name(Picture picture);

    // The title picture is loaded when the title window opens and released
    // with it; a null image when it is missing.
    static QImage loadTitlePicture(const ProgramPaths& paths);

private:
    template <typename Locate>
    void loadAll(Locate locate);

    std::array<QImage, kButtonImageCount> buttons_;
    std::array<QImage, kPressableButtonCount> pressed_;
    std::array<QImage, kPictureCount> pictures_;
};

}  // namespace trelvo::gui
