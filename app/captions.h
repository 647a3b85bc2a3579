// SPDX-License-Identifier: MIT
// Captions that keep their whole text in whatever fonts are installed.
#ifndef PELGRIN_CAPTIONS_H
#define PELGRIN_CAPTIONS_H

#include <QString>

class QWidget;

// A caption as it shows: without the '&' that marks its mnemonic letter.
QString shownCaption(const QString& caption);

// The width a label or a button needs to show its whole caption; 0 for a
// control without one. A group box's caption is the style's to measure.
int captionWidth(const QWidget& control);

// Each captioned control of the form grows to the right as far as its caption
// needs, up to the next control on its rows or its parent's edge; a group box's
// caption may reach to its first control. Where even that room is too small (a
// font much wider than the designed one), the font gets smaller until the
// caption fits. With the designed fonts' metric twins nothing moves but a pixel
// or two of a label's width.
void fitCaptions(QWidget& form);

#endif
