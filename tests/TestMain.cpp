#include <gtest/gtest.h>

#include <QGuiApplication>

#include "TestSupport.h"
#include "Utilities/VipsRuntime.h"

int main(int argc, char** argv)
{
    TestSupport::bindPermissionsForTheWholeProcess();
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::waitForSavesAfterEachTest();
    // Before any thread starts: libvips' set-up must not race a getenv.
    if (!VipsRuntime::ensureInitialized())
        return 1;
    QGuiApplication app(argc, argv);
    return TestSupport::endProgram(RUN_ALL_TESTS());
}
