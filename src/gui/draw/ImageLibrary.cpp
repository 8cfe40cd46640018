/*
 * Reads the button and picture files into three arrays at construction and hands out references
 * into them, valid as long as the library lives. Both constructors share loadAll and differ only
 * in the callable that turns an image name into a path. The enum values index the arrays and the
 * name tables alike, so their orders must agree.
 */
#include "gui/draw/ImageLibrary.h"

#include <string>

#include "platform/files/ProgramPaths.h"

namespace trelvo::gui {

namespace {

// In the order of ButtonImage: a name out of place loads the wrong picture without any error.
constexpr std::array<const char*, kButtonImageCount> kButtonNames = {
    "Button_Prev", "Button_Next",   "Button_Stop",   "Button_Play",  "Button_Rec",
    "Button_MRec", "Button_MPlay",  "Button_Loop",   "Button_Follow", "Button_Thru",
    "Button_Sync", "Button_Play_A", "Button_Rec_A",
};

constexpr std::array<const char*, kPictureCount> kPictureNames = {
    "Gui_Meter_off", "Gui_Meter_on",     "Gui_Meter_inactive", "Gui_Poti",
    "Gui_Pan_bg",    "Gui_Pan_bg_active", "Gui_Pan_pointer",   "Gui_Automation",
    "Gui_Key_white", "Gui_Key_black",    "Gui_Mute_off",       "Gui_Mute_on",
};

std::filesystem::path inGraphicsFolder(const ProgramPaths& paths, const QString& name) {
    // "Button_Play" becomes "PROGDIR:System/Graphics/Button_Play.png" before it is resolved.
    return paths.resolveForRead(std::string(ImageLibrary::kFolder) + name.toStdString() + ".png");
}

QImage loadImage(const std::filesystem::path& file) {
    QImage image;
    if (!image.load(QString::fromStdString(file.string()))) return {};
    // One format for every image keeps drawing them fast and predictable.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A static image, so that the accessors can return a reference even for a value outside the enum.
const QImage& noImage() {
    static const QImage none;
    return none;
}

}  // namespace

ImageLibrary::ImageLibrary(const ProgramPaths& paths) {
    loadAll([&paths](const QString& name) { return inGraphicsFolder(paths, name); });
}

ImageLibrary::ImageLibrary(const std::filesystem::path& folder) {
    loadAll([&folder](const QString& name) { return folder / (name.toStdString() + ".png"); });
}

template <typename Locate>
void ImageLibrary::loadAll(Locate locate) {
    for (int i = 0; i < kButtonImageCount; ++i) {
        const auto image = static_cast<ButtonImage>(i);
        buttons_[static_cast<std::size_t>(i)] = loadImage(locate(name(image)));
        if (i < kPressableButtonCount)
            pressed_[static_cast<std::size_t>(i)] = loadImage(locate(name(image, true)));
    }
    for (int i = 0; i < kPictureCount; ++i)
        pictures_[static_cast<std::size_t>(i)] = loadImage(locate(name(static_cast<Picture>(i))));
}

const QImage& ImageLibrary::button(ButtonImage image, bool pressed) const {
    const auto i = static_cast<std::size_t>(image);
    // A negative value turns into a huge index in the cast, so this one comparison covers both
    // ends.
    if (i >= buttons_.size()) return noImage();
    // PlayActive is 11 and fails the test, so it falls through to its only image. A pressed file
    // that did not load gives a null image, not the released one.
    if (pressed && i < pressed_.size()) return pressed_[i];
    return buttons_[i];
}

const QImage& ImageLibrary::picture(Picture picture) const {
    const auto i = static_cast<std::size_t>(picture);
    return i < pictures_.size() ? pictures_[i] : noImage();
}

// Pressed images count separately, so a default-constructed library reports 13 + 11 + 12 = 36.
int ImageLibrary::missingCount() const {
    int missing = 0;
    for (const QImage& image : buttons_) missing += image.isNull() ? 1 : 0;
    for (const QImage& image : pressed_) missing += image.isNull() ? 1 : 0;
    for (const QImage& image : pictures_) missing += image.isNull() ? 1 : 0;
    return missing;
}

QString ImageLibrary::name(ButtonImage image, bool pressed) {
    const auto i = static_cast<std::size_t>(image);
    // at() throws std::out_of_range for a value outside the enum, where button() returns a null
    // image.
    QString text = QString::fromLatin1(kButtonNames.at(i));
    if (pressed && i < kPressableButtonCount) text += QStringLiteral("_S");
    return text;
}

QString ImageLibrary::name(Picture picture) {
    return QString::fromLatin1(kPictureNames.at(static_cast<std::size_t>(picture)));
}

// Nothing is kept here: each call reads the file again and the caller holds the image.
QImage ImageLibrary::loadTitlePicture(const ProgramPaths& paths) {
    return loadImage(inGraphicsFolder(paths, QString::fromLatin1(kTitlePicture)));
}

}  // namespace trelvo::gui
