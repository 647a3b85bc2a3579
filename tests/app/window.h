// SPDX-License-Identifier: MIT
// A fresh pelgrin window driven by the scripted user, in a fresh current directory.
#ifndef PELGRIN_TESTS_WINDOW_H
#define PELGRIN_TESTS_WINDOW_H

#include "Unit1.h"
#include "scriptedplatform.h"
#include "startup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>
#include <stdexcept>

// The boxes Convert ends in.
inline const Box kConverted{"Converted!", "Finish", MessageIcon::None, false};
inline const Box kError{"Error!", "Finish", MessageIcon::Warning, false};
inline const Box kCannotConvert{"Cannot convert!", "Checkbutton Error", MessageIcon::Warning,
                                false};
inline const Box kTempFileError{"Temp file Error.", "Error", MessageIcon::None, true};

struct Window {
    Window() : cwd(std::make_unique<TempCurrentDir>()) {}
    // A second window, in the current directory of the first.
    struct Beside {};
    explicit Window(Beside) {}

    std::unique_ptr<TempCurrentDir> cwd;
    ScriptedPlatform platform;
    TForm1 form{setUp(platform)};

    template <class T = QWidget> T& widget(const char* name) {
        T* found = form.findChild<T*>(name);
        if (!found) throw std::runtime_error(std::string("the window has no ") + name);
        return *found;
    }
    QLineEdit& edit(const char* name) { return widget<QLineEdit>(name); }
    QRadioButton& radio(const char* name) { return widget<QRadioButton>(name); }
    QComboBox& romSize() { return widget<QComboBox>("ComboBox1"); }

    // Checks a "from" and a "to" button and fills both edit boxes and the ROM size,
    // as a user does before pressing Convert.
    void choose(const char* from, const char* to, const QString& input, const QString& output,
                const QString& rom = QStringLiteral("16k")) {
        radio(from).setChecked(true);
        radio(to).setChecked(true);
        edit("Edit1").setText(input);
        edit("Edit2").setText(output);
        romSize().setEditText(rom);
    }

  private:
    static Platform& setUp(Platform& platform) {
        setUpApplication(platform);
        return platform;
    }
};

#endif
