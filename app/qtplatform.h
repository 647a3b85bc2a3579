// SPDX-License-Identifier: MIT
// The platform services on Qt Widgets.
#ifndef PELGRIN_QTPLATFORM_H
#define PELGRIN_QTPLATFORM_H

#include "platform.h"

#include <QRect>
#include <QStringList>
#include <memory>

class QTextBrowser;

// "All File(*.*)|*.*|Binary File(*.bin)|*.bin" as Qt name filters. The
// descriptions stay as written; "*.*" means every file, dotted or not.
QStringList nameFilters(const QString& filter);

// Where a relative help file name is found: beside the program (or in the data
// directory it was installed to), then in the current directory. Empty if nowhere.
QString findHelpFile(const QString& name);

// Where a window of the wanted size goes beside `window` (a frame rectangle)
// within `area`: to its right or left when either has room, else below or
// above it. Where no side has room for a readable size, it goes clear of
// `keep` (controls of the window that must stay in view) where it covers the
// least of the window; else anywhere on the area. Shrunk to the room it gets,
// never below a readable size unless no place clear of `keep` has one.
QRect placeBeside(const QRect& window, const QSize& wanted, const QRect& area,
                  const QRect& keep = {});

// The width a box needs to show its whole caption in a title bar, with the
// window manager's icon and buttons beside it.
int titleBarWidth(const QString& caption);

// Wraps the application's style so that every caption shows its mnemonic
// letter underlined at all times, as the desktop the window was designed for
// does; some styles and desktops show the underline only while Alt is held,
// or never. Once per application; calling it again changes nothing.
void underlineMnemonics();

class QtPlatform : public Platform {
  public:
    QtPlatform();
    ~QtPlatform() override;

    bool runFileDialog(FileDialog& dialog) override;
    void messageBox(const QString& text, const QString& caption, MessageIcon icon) override;
    void systemMessageBox(const QString& text, const QString& caption) override;
    void helpJump(const QString& topic) override;
    bool deleteFile(const QString& name) override;

    // The help window, once a jump has opened it.
    QTextBrowser* helpWindow() const { return help_.get(); }

  private:
    void placeHelp();

    std::unique_ptr<QTextBrowser> help_;
};

#endif
