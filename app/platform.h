// SPDX-License-Identifier: MIT
// The services the form needs from the desktop: file dialogs, message boxes, the
// help jump and file deletion. TForm1 is handed one of these, so a test can stand
// in for the user.
#ifndef PELGRIN_PLATFORM_H
#define PELGRIN_PLATFORM_H

#include <QString>

enum class MessageIcon { None, Warning };

// A window's controls with this property set to true stay in view when the
// help opens beside it.
inline constexpr char kKeepInView[] = "keepInView";

class Platform;

// A file dialog component: its settings persist between uses, as the form expects.
class FileDialog {
  public:
    enum class Kind { Open, Save };

    FileDialog(Platform& platform, Kind kind, const QString& filter)
        : Filter(filter), kind_(kind), platform_(platform) {}

    // Shows the dialog; on confirmation FileName (and FilterIndex) hold the choice.
    bool Execute();
    Kind kind() const { return kind_; }

    QString FileName;
    QString Filter;      // "description|pattern|description|pattern..."
    int FilterIndex = 1; // 1-based
    QString DefaultExt;  // added to a typed name without extension; "*" adds none

  private:
    Kind kind_;
    Platform& platform_;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Shows the dialog modally; returns false when the user cancels.
    virtual bool runFileDialog(FileDialog& dialog) = 0;
    // A modal box owned by the application, with one OK button.
    virtual void messageBox(const QString& text, const QString& caption, MessageIcon icon) = 0;
    // A box with no owner window and one OK button.
    virtual void systemMessageBox(const QString& text, const QString& caption) = 0;
    // Opens HelpFile at the given topic.
    virtual void helpJump(const QString& topic) = 0;
    virtual bool deleteFile(const QString& name) = 0;

    QString Title;    // the application's title, which the help window is named after
    QString HelpFile; // relative names are looked up beside the program first
};

inline bool FileDialog::Execute() {
    return platform_.runFileDialog(*this);
}

#endif
