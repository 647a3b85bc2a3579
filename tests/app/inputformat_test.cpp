// SPDX-License-Identifier: MIT
// A file dropped on the window or named on the command line brings its "from"
// format as the command tells it: the records its readers find, else its own
// extension in any case, else binary; as it was when neither tells. The "..."
// button keeps its designed rule (selection_test.cpp).
#include "rows.h"
#include "window.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const char kBinary[] = "\x01\x02\x03\x04";
const char kIntelHex[] = ":0400100001020304E2\n:00000001FF\n";
const char kMotorola[] = "S1070010010203046E\nS9030000FC\n";

struct Input {
    const char* name;
    const char* path;  // below the current directory
    const char* bytes; // none: there is no such file
    const char* fromBefore;
    const char* fromAfter;
};

using pelrec::testing::operator<<;

// clang-format off
const Input kInputs[] = {
    {.name = "DotInAHiddenFolder", .path = ".local/share/fw.hex", .bytes = kIntelHex, .fromBefore = "Radiofbin", .fromAfter = "Radiofhex"},
    {.name = "DotInAUsersFolder", .path = "first.last/fw.mot", .bytes = kMotorola, .fromBefore = "Radiofbin", .fromAfter = "Radiofmot"},
    {.name = "DotInAReleaseFolder", .path = "rel1.2/fw.bin", .bytes = kBinary, .fromBefore = "Radiofmot", .fromAfter = "Radiofbin"},
    {.name = "UpperCaseExtension", .path = "FW.HEX", .bytes = kIntelHex, .fromBefore = "Radiofbin", .fromAfter = "Radiofhex"},
    {.name = "S19", .path = "fw.s19", .bytes = kMotorola, .fromBefore = "Radiofbin", .fromAfter = "Radiofmot"},
    {.name = "RecordsBeforeTheExtension", .path = "fw.hex", .bytes = kMotorola, .fromBefore = "Radiofbin", .fromAfter = "Radiofmot"},
    {.name = "TheExtensionWhereNoRecordIs", .path = "fw.mot", .bytes = kBinary, .fromBefore = "Radiofhex", .fromAfter = "Radiofmot"},
    {.name = "NoExtensionIntelHex", .path = "firmware", .bytes = kIntelHex, .fromBefore = "Radiofbin", .fromAfter = "Radiofhex"},
    {.name = "NoExtensionSRecords", .path = "firmware", .bytes = kMotorola, .fromBefore = "Radiofbin", .fromAfter = "Radiofmot"},
    {.name = "NoExtensionBinary", .path = "image", .bytes = kBinary, .fromBefore = "Radiofhex", .fromAfter = "Radiofbin"},
    {.name = "UnknownExtensionByContent", .path = "fw.hex.bak", .bytes = kIntelHex, .fromBefore = "Radiofmot", .fromAfter = "Radiofhex"},
    {.name = "NeitherNameNorContentTells", .path = "gone", .bytes = nullptr, .fromBefore = "Radiofmot", .fromAfter = "Radiofmot"},
};
// clang-format on

// The two ways in: a drop on the window and the FILE argument.
enum class Way { Drop, Argument };

class TakeInput : public ::testing::TestWithParam<std::tuple<Input, Way>> {
  protected:
    Window window;
};

TEST_P(TakeInput, ChecksTheFromFormatTheNameOrTheContentTells) {
    const auto& [input, way] = GetParam();
    const QString path = QDir::current().absoluteFilePath(input.path);
    if (input.bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, input.bytes);
    }
    window.radio(input.fromBefore).setChecked(true);
    if (way == Way::Drop) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // As a real drag does: the window takes the drag's entry before its drop.
        const QPoint centre = window.form.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window.form, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window.form, &drop);
    } else {
        const CommandLine command = readCommandLine({"pelgrin", path});
        ASSERT_TRUE(command.file);
        window.form.takeInputFile(*command.file);
    }
    EXPECT_EQ(window.edit("Edit1").text(), path);
    EXPECT_TRUE(window.radio(input.fromAfter).isChecked());
    EXPECT_TRUE(window.radio("Radiohex").isChecked()); // "to" as it was
}

INSTANTIATE_TEST_SUITE_P(Inputs, TakeInput,
                         ::testing::Combine(::testing::ValuesIn(kInputs),
                                            ::testing::Values(Way::Drop, Way::Argument)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) == Way::Drop ? "Dropped" : "Named");
                         });

} // namespace
