// SPDX-License-Identifier: MIT
#include "pelrec.h"
#include "window.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ctrl+A selects the box's current text first, so the typed text replaces it instead of being
// added to it.
void typeInto(QWidget& widget, const QString& text) {
    QTest::keyClick(&widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&widget, text);
}

// A person converts S-records into a 32k binary image through the window.
TEST(EndToEnd, ConvertsThroughTheWidgets) {
    Window window;
    writeFile("firmware.mot", "S1070010010203046E\nS208007FF00506070869\nS9030000FC\n");
    window.form.show();
    typeInto(window.edit("Edit1"), "firmware.mot");
    typeInto(window.edit("Edit2"), "image");
    typeInto(*window.romSize().lineEdit(), "32k");
    QTest::mouseClick(&window.radio("Radiofmot"), Qt::LeftButton);
    QTest::mouseClick(&window.radio("Radiobin"), Qt::LeftButton);
    QTest::mouseClick(&window.widget<QPushButton>("Button5"), Qt::LeftButton);

    // The typed name "image" gains the .bin extension of the chosen output format.
    EXPECT_EQ(window.edit("Edit2").text(), "image.bin");
    ASSERT_EQ(window.platform.boxes.size(), 1u);
    EXPECT_EQ(window.platform.boxes[0].text, "Converted!");
    // The expected image comes from the library's own two calls run directly: m2h into Intel HEX,
    // then h2b into a 32k binary. The window's file must match it byte for byte, and no temporary
    // file may remain.
    m2h("firmware.mot", "reference.hex");
    h2b("reference.hex", "reference.bin", "32k");
    const std::string image = readFile("image.bin");
    EXPECT_EQ(image.size(), 32768u);
    EXPECT_EQ(image, readFile("reference.bin"));
    EXPECT_FALSE(fileExists("pelgrin.tmp"));
}

} // namespace
