// SPDX-License-Identifier: MIT
// The window tests run on Qt's offscreen platform, in one application object.
#include "qtplatform.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no application.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // Offscreen, on the screens a test may configure ("offscreen:configfile=...").
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does, so that the windows tested are the windows shown.
    underlineMnemonics();
    return RUN_ALL_TESTS();
}
