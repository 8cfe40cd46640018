/*
 * Checks the image files and the two uses of the title picture, as a start-up window and as the
 * About box. The cases run either against the data folder of the build or against an empty
 * temporary folder, where images must come back null and be counted as missing. The window cases
 * render the widgets and search the result for the dark pen's colour to tell where text was drawn.
 * They also pin down the lifetimes: the About box goes away by itself after a click, while the
 * start-up window belongs to its caller.
 */
#include <cstdlib>
#include <filesystem>

#include <QImage>
#include <QPointer>
#include <QTest>

#include "gui/draw/AboutBox.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/draw/PenTable.h"
#include "gui/draw/TitleWindow.h"
#include "platform/files/ProgramPaths.h"
#include "support/TemporaryFolder.h"
#include "Screenshots.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// The build tree's data folder, where the build copies System/Graphics.
ProgramPaths buildPaths() {
    // Falls back to the current folder when the variable is not set. The user folder is one that
    // should not exist, so that no files of the user's own take part.
    const char* progdir = std::getenv("TRELVO_PROGDIR");
    return ProgramPaths(progdir != nullptr ? progdir : ".", "/nonexistent-user-dir");
}

// The area's right and bottom are its last pixels, not one past them, hence the <= in both loops.
// The colour must come without alpha.
bool hasPixelOf(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == colour) return true;
    return false;
}

}  // namespace

class ImagesAndTitleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The transport bar places the buttons by these sizes.
    void theShippedArtworkIsComplete() {
        const ImageLibrary images(buildPaths());
        QCOMPARE(images.missingCount(), 0);
        for (int i = 0; i < kButtonImageCount; ++i) {
            const auto button = static_cast<ButtonImage>(i);
            // The wide buttons are 40 x 30 and the others 27 x 30, in both states.
            const bool wide = button == ButtonImage::Stop || button == ButtonImage::Play ||
                              button == ButtonImage::Rec || button == ButtonImage::PlayActive ||
                              button == ButtonImage::RecActive;
            const QSize size(wide ? 40 : 27, 30);
            QCOMPARE(images.button(button).size(), size);
            QCOMPARE(images.button(button, true).size(), size);
            // Each pressed state is its own picture, except for the active ones.
            if (i < kPressableButtonCount)
                QVERIFY(images.button(button) != images.button(button, true));
        }
        QVERIFY(!ImageLibrary::loadTitlePicture(buildPaths()).isNull());
    }

    void missingFilesLeaveNullImages() {
        test::TemporaryFolder empty;
        const ImageLibrary images(empty.path());
        // Each pressable button counts two files, normal and pressed; the active ones add one
        // each, which is the 2, and then come the pictures.
        QCOMPARE(images.missingCount(), 2 * kPressableButtonCount + 2 + kPictureCount);
        QVERIFY(images.button(ButtonImage::Play).isNull());
        QVERIFY(images.picture(Picture::MuteOn).isNull());
        const ProgramPaths paths(empty.path(), empty / "user");
        QVERIFY(ImageLibrary::loadTitlePicture(paths).isNull());
        QVERIFY(TitleWindow::open(paths) == nullptr);
    }

    void namesFollowTheFiles() {
        QCOMPARE(ImageLibrary::name(ButtonImage::Follow, true), QStringLiteral("Button_Follow_S"));
        // An active button has a single picture, so asking for its pressed state gives the "_A"
        // name and no "_S".
        QCOMPARE(ImageLibrary::name(ButtonImage::RecActive, true), QStringLiteral("Button_Rec_A"));
        QCOMPARE(ImageLibrary::name(Picture::PanBackgroundActive),
                 QStringLiteral("Gui_Pan_bg_active"));
    }

    // Text only in the About box: in entry 1, from x 13 and never past x 300.
    void aboutCarriesTheLinesTheTitleDoesNot() {
        const QImage picture = ImageLibrary::loadTitlePicture(buildPaths());
        TitleWindow title(picture, TitleWindow::Mode::StartUp);
        TitleWindow about(picture, TitleWindow::Mode::About);
        QCOMPARE(about.size(), picture.size());
        const QImage plain = title.grab().toImage();
        const QImage lines = about.grab().toImage();
        test::saveScreenshot(title, QStringLiteral("title-window"));
        test::saveScreenshot(about, QStringLiteral("about-box"));
        const QRgb ink = PenTable::standard().color(PenTable::kDark).rgb() & 0xffffff;
        // Covers x 13 to 300, as 13 + 288 - 1 = 300.
        const QRect textArea(13, 8, 288, 40);
        // The picture itself must hold no such colour here, or finding it in the About box would
        // not prove that text was drawn.
        QVERIFY(!hasPixelOf(plain, textArea, ink));
        QVERIFY(hasPixelOf(lines, QRect(13, 8, 60, 14), ink));   // "Trelvo"
        QVERIFY(hasPixelOf(lines, QRect(13, 34, 120, 12), ink));  // the version line
        QVERIFY(!hasPixelOf(lines, QRect(0, 0, 13, 50), ink));
        // From x 301 on, the 99 columns must match the start-up window exactly, so text running
        // past its limit would be caught in any colour.
        QCOMPARE(lines.copy(301, 0, 99, 50), plain.copy(301, 0, 99, 50));
        QVERIFY(aboutVersionLine().endsWith(QStringLiteral(" (for Linux)")));
    }

    void aboutClosesAtAClickAndTheTitleWindowWaitsForTheShell() {
        const ProgramPaths paths = buildPaths();
        // The QPointer turns null once the widget is deleted, which is how the test sees the end
        // of a box it does not own.
        QPointer<TitleWindow> about = showAboutBox(nullptr, paths);
        QVERIFY(about->isVisible());
        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_VERIFY(about.isNull());  // closed and deleted

        std::unique_ptr<TitleWindow> title = TitleWindow::open(paths);
        QVERIFY(title != nullptr);
        // The same click that ended the About box must leave the start-up window open.
        QTest::mouseClick(title.get(), Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(title->isVisible());
    }

    // Without a title picture About still tells the version, on a plain box.
    void aboutWithoutAPictureIsABareBox() {
        test::TemporaryFolder empty;
        QPointer<TitleWindow> about =
            showAboutBox(nullptr, ProgramPaths(empty.path(), empty / "user"));
        QCOMPARE(about->size(), QSize(kBareAboutWidth, kBareAboutHeight));
        const QRgb ink = PenTable::standard().color(PenTable::kDark).rgb() & 0xffffff;
        // The same area as the version line in the box with a picture, so the text keeps its place
        // without one.
        QVERIFY(hasPixelOf(about->grab().toImage(), QRect(13, 34, 120, 12), ink));
        about->close();
    }
};

QTEST_MAIN(ImagesAndTitleTest)
#include "ImagesAndTitleTest.moc"
