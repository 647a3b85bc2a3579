// SPDX-License-Identifier: MIT
#include "scriptedplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

// Prints a Box in failure messages as text, caption, icon and owner; any icon other than Warning
// prints as "no icon", so two boxes that differ only in a non-warning icon print alike.
void PrintTo(const Box& box, std::ostream* os) {
    *os << '{' << box.text.toStdString() << " / " << box.caption.toStdString()
        << (box.icon == MessageIcon::Warning ? " / warning" : " / no icon")
        << (box.ownerless ? " / ownerless}" : "}");
}

bool ScriptedPlatform::runFileDialog(FileDialog& dialog) {
    // The dialog's setup is recorded before an answer is taken, so even an unexpected dialog shows
    // up in dialogs for the test to inspect.
    dialogs.push_back({dialog.kind(), dialog.FileName, dialog.FilterIndex, dialog.DefaultExt});
    // With no queued answer the test fails without stopping, and the dialog behaves as if
    // cancelled.
    if (answers_.empty()) {
        ADD_FAILURE() << "a file dialog was shown that the test did not expect";
        return false;
    }
    const std::optional<QString> answer = answers_.front();
    answers_.pop_front();
    // A queued std::nullopt, pushed by cancel(), is a cancel: FileName keeps whatever the code
    // under test set.
    if (!answer) return false;
    dialog.FileName = *answer;
    return true;
}

void ScriptedPlatform::messageBox(const QString& text, const QString& caption, MessageIcon icon) {
    boxes.push_back({text, caption, icon, false});
    events.push_back("box " + text.toStdString());
    // std::exchange empties whileNextBoxIsShown before calling it, so the callback runs for one
    // box only, and a box shown from inside the callback does not run it again.
    if (const auto whileShown = std::exchange(whileNextBoxIsShown, nullptr)) whileShown();
}

void ScriptedPlatform::systemMessageBox(const QString& text, const QString& caption) {
    boxes.push_back({text, caption, MessageIcon::None, true});
    events.push_back("system box " + text.toStdString());
}

void ScriptedPlatform::helpJump(const QString& topic) {
    helpJumps.push_back(HelpFile + '#' + topic);
}

bool ScriptedPlatform::deleteFile(const QString& name) {
    events.push_back("delete " + name.toStdString());
    // The deletion is logged even when it fails; with failDeletion set, the short-circuit leaves
    // the file on disk and reports failure.
    return !failDeletion && QFile::remove(name);
}

TempCurrentDir::TempCurrentDir() : previous_(QDir::currentPath()) {
    // Throwing here stops the test from running, and writing files, in the directory the process
    // started in.
    if (!QDir::setCurrent(QString::fromStdString(dir_.path().string())))
        throw std::runtime_error("cannot enter " + dir_.path().string());
}

// Leaves the directory before dir_ removes it.
TempCurrentDir::~TempCurrentDir() {
    QDir::setCurrent(previous_);
}

std::string readFile(const QString& name) {
    QFile file(name);
    // A marker string instead of an exception lets an expectation on a missing file fail with a
    // readable message.
    if (!file.open(QIODevice::ReadOnly)) return "<missing " + name.toStdString() + '>';
    return file.readAll().toStdString();
}

void writeFile(const QString& name, const std::string& bytes) {
    QFile file(name);
    // A short write counts as a failure, the same as a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throw std::runtime_error("cannot write " + name.toStdString());
}

bool fileExists(const QString& name) {
    return QFileInfo::exists(name);
}
