// SPDX-License-Identifier: MIT
// Stands in for the user and the desktop: answers file dialogs from a queue and
// records every box, help jump and deletion.
#ifndef PELGRIN_TESTS_SCRIPTEDPLATFORM_H
#define PELGRIN_TESTS_SCRIPTEDPLATFORM_H

#include "platform.h"
#include "tempdir.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

struct Box {
    QString text;
    QString caption;
    MessageIcon icon;
    bool ownerless; // the system box rather than the application's

    bool operator==(const Box& other) const {
        return text == other.text && caption == other.caption && icon == other.icon &&
               ownerless == other.ownerless;
    }
};
void PrintTo(const Box& box, std::ostream* os);

// How a dialog was set up when it was shown.
struct DialogShown {
    FileDialog::Kind kind;
    QString fileName;
    int filterIndex;
    QString defaultExt;
};

class ScriptedPlatform : public Platform {
  public:
    void choose(const QString& name) { answers_.push_back(name); }
    void cancel() { answers_.push_back(std::nullopt); }

    bool runFileDialog(FileDialog& dialog) override;
    void messageBox(const QString& text, const QString& caption, MessageIcon icon) override;
    void systemMessageBox(const QString& text, const QString& caption) override;
    void helpJump(const QString& topic) override;
    bool deleteFile(const QString& name) override;

    std::vector<DialogShown> dialogs;
    std::vector<Box> boxes;
    std::vector<QString> helpJumps; // "file#topic"
    bool failDeletion = false;
    // Runs while the next box is shown, as another window might.
    std::function<void()> whileNextBoxIsShown;
    std::vector<std::string> events; // boxes and deletions, in the order they happened

  private:
    std::deque<std::optional<QString>> answers_;
};

// The current directory moved to a fresh temporary one for the object's life.
class TempCurrentDir {
  public:
    TempCurrentDir();
    ~TempCurrentDir();
    TempCurrentDir(const TempCurrentDir&) = delete;
    TempCurrentDir& operator=(const TempCurrentDir&) = delete;

  private:
    QString previous_;
    pelrec::testing::TempDir dir_;
};

std::string readFile(const QString& name);
void writeFile(const QString& name, const std::string& bytes);
bool fileExists(const QString& name);

#endif
