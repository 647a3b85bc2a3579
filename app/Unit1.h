// SPDX-License-Identifier: MIT
// The converter's one window.
#ifndef PELGRIN_UNIT1_H
#define PELGRIN_UNIT1_H

#include "platform.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TForm1;
}
class QEvent;
class QRadioButton;
struct Format;

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(Platform& platform, QWidget* parent = nullptr);
    ~TForm1() override;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void RadiobinClick();
    void RadiohexClick();
    void RadiomotClick();

    // Puts a name into the input box and checks the "from" format its content or
    // its extension tells, as the command reads them (not the "..." button's
    // designed rule). For a dropped file and the command line.
    void takeInputFile(const QString& name);

    FileDialog OpenDialog1;
    FileDialog SaveDialog1;

  protected:
    // Drops on the window, the input box and the output box.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connectHandlers();
    void addKeys();
    void takeDrops();
    void selectOnEntry();
    bool takeMnemonic(QObject* watched);
    void settleOutputName();
    void convert(const Format& from, const Format& to);
    const Format& checkedFrom() const;
    const Format& checkedTo() const;

    std::unique_ptr<Ui::TForm1> ui;
    Platform& platform_;
    bool focusedBefore_ = false; // an edit box has had the focus
};

#endif
