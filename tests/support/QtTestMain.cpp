// main() of the GoogleTest programs that test Qt widgets: the offscreen
// platform and a private runtime folder unless the environment names others.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the program outside CTest's environment too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns without a private runtime folder; the build made one (0700).
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", TRELVO_TEST_RUNTIME_DIR);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
