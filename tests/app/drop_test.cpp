// SPDX-License-Identifier: MIT
#include "rows.h"
#include "window.h"

#include <QApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// What a drag carries.
enum class Payload { OneFile, TwoFiles, RemoteUrl, PlainText };

// Builds what a drag carries. OneFile and TwoFiles carry local-file URLs, RemoteUrl carries an
// https URL, and PlainText carries text alone. Only the first two therefore hold local files, even
// though PlainText's text reads as a path. The caller owns the result and must keep it alive
// across all three events, which only point to it.
std::unique_ptr<QMimeData> payload(Payload kind) {
    auto data = std::make_unique<QMimeData>();
    switch (kind) {
    case Payload::OneFile:
        data->setUrls({QUrl::fromLocalFile("/rom/data.mot")});
        break;
    case Payload::TwoFiles:
        data->setUrls({QUrl::fromLocalFile("/rom/data.mot"), QUrl::fromLocalFile("/rom/b.hex")});
        break;
    case Payload::RemoteUrl:
        data->setUrls({QUrl("https://example.org/data.mot")});
        break;
    case Payload::PlainText:
        data->setText("/rom/data.mot");
        break;
    }
    return data;
}

// One drag case: the control that receives it, what it carries, whether the enter, move and drop
// events are each accepted, and the state of Edit1, Edit2 and the "from" buttons afterwards.
struct Drop {
    const char* name;
    const char* target; // the widget Qt hands the drag to
    Payload payload;
    bool accepted;
    const char* input; // Edit1 afterwards
    const char* output;
    const char* from; // the checked "from" button afterwards
};

using pelrec::testing::operator<<;

// Edit2 starts as "out.hex", Edit1 as designed ("in"), "from" Binary.
const Drop kDrops[] = {
    {"FileOnWindow", "Form1", Payload::OneFile, true, "/rom/data.mot", "out.hex", "Radiofmot"},
    {"FileOnInputBox", "Edit1", Payload::OneFile, true, "/rom/data.mot", "out.hex", "Radiofmot"},
    {"FileOnRomSizeBox", "ComboBox1", Payload::OneFile, true, "/rom/data.mot", "out.hex",
     "Radiofmot"},
    {"FileOnOutputBox", "Edit2", Payload::OneFile, true, "in", "/rom/data.mot", "Radiofbin"},
    {"TwoFilesOnWindow", "Form1", Payload::TwoFiles, false, "in", "out.hex", "Radiofbin"},
    {"TwoFilesOnInputBox", "Edit1", Payload::TwoFiles, false, "in", "out.hex", "Radiofbin"},
    {"TwoFilesOnOutputBox", "Edit2", Payload::TwoFiles, false, "in", "out.hex", "Radiofbin"},
    {"UrlOnWindow", "Form1", Payload::RemoteUrl, false, "in", "out.hex", "Radiofbin"},
    {"UrlOnInputBox", "Edit1", Payload::RemoteUrl, false, "in", "out.hex", "Radiofbin"},
    {"UrlOnOutputBox", "Edit2", Payload::RemoteUrl, false, "in", "out.hex", "Radiofbin"},
    {"TextOnWindow", "Form1", Payload::PlainText, false, "in", "out.hex", "Radiofbin"},
    {"TextOnInputBox", "Edit1", Payload::PlainText, false, "in", "out.hex", "Radiofbin"},
    {"TextOnOutputBox", "Edit2", Payload::PlainText, false, "in", "out.hex", "Radiofbin"},
};

class DropOn : public ::testing::TestWithParam<Drop> {
  protected:
    // The widget that receives a drag over the named control: the edit boxes take
    // their own; the ROM size box's is its line edit.
    QWidget& receiver(const char* name) {
        // Form1 is the window itself rather than one of its children, so it is returned directly.
        if (std::string(name) == "Form1") return window.form;
        if (std::string(name) == "ComboBox1") return *window.romSize().lineEdit();
        return window.widget(name);
    }

    // Whether the target accepted the event, as the drop cursor shows it.
    template <class Event> bool send(QWidget& target, const QMimeData& data) {
        // One constructor shape serves QDragEnterEvent, QDragMoveEvent and QDropEvent, hence the
        // template. The event is placed at the target's centre and offers both copy and move.
        Event event(target.rect().center(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
        // A QEvent starts out accepted, so without clearing it an event that no handler touched
        // would read as accepted.
        event.setAccepted(false);
        // sendEvent delivers synchronously, so the target's handlers have run by the time
        // isAccepted is read.
        QApplication::sendEvent(&target, &event);
        return event.isAccepted();
    }

    Window window;
};

TEST_P(DropOn, TakesOneLocalFileAndRefusesEverythingElse) {
    // All three events must agree with the row. FileOnInputBox, for example, must set Edit1 to
    // /rom/data.mot and check Radiofmot. In every row the "to" button stays Intel Hex and the ROM
    // size stays 256k.
    const Drop& drop = GetParam();
    // A known output name, so that a refused drop can be seen to leave it untouched.
    window.edit("Edit2").setText("out.hex");
    QWidget& target = receiver(drop.target);
    const std::unique_ptr<QMimeData> data = payload(drop.payload);
    EXPECT_EQ(send<QDragEnterEvent>(target, *data), drop.accepted);
    EXPECT_EQ(send<QDragMoveEvent>(target, *data), drop.accepted);
    EXPECT_EQ(send<QDropEvent>(target, *data), drop.accepted);
    EXPECT_EQ(window.edit("Edit1").text(), drop.input);
    EXPECT_EQ(window.edit("Edit2").text(), drop.output);
    EXPECT_TRUE(window.radio(drop.from).isChecked());
    EXPECT_TRUE(window.radio("Radiohex").isChecked());
    EXPECT_EQ(window.romSize().currentText(), "256k");
}

// rowName names each instantiated test after its row's name.
INSTANTIATE_TEST_SUITE_P(Drags, DropOn, ::testing::ValuesIn(kDrops), pelrec::testing::rowName);

// Controls that take no drops of their own hand them to the window.
TEST(DropOn, EveryOtherControlLeavesTheDropToTheWindow) {
    Window window;
    EXPECT_TRUE(window.form.acceptDrops());
    // Children that refuse drops pass them up to their parents, so only children that accept drops
    // are checked, and each must be one of the three boxes.
    for (QWidget* child : window.form.findChildren<QWidget*>()) {
        if (!child->acceptDrops()) continue;
        const QString name = child->objectName();
        const bool ownBox =
            name == "Edit1" || name == "Edit2" || child == window.romSize().lineEdit();
        EXPECT_TRUE(ownBox) << name.toStdString() << " takes drops of its own";
    }
}

} // namespace
