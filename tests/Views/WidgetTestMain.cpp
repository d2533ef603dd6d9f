#include <gtest/gtest.h>

#include <QApplication>

#include "TestSupport.h"
#include "Utilities/VipsRuntime.h"

// Widget tests need a QApplication rather than the QGuiApplication of the
// other test programs.
int main(int argc, char** argv)
{
    TestSupport::bindPermissionsForTheWholeProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::waitForSavesAfterEachTest();
    // Before any thread starts: libvips' set-up must not race a getenv.
    if (!VipsRuntime::ensureInitialized())
        return 1;
    QApplication app(argc, argv);
    return TestSupport::endProgram(RUN_ALL_TESTS());
}
