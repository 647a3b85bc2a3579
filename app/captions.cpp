// SPDX-License-Identifier: MIT
#include "captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace {

// Between a control and the next one on its rows, and inside a parent's edge:
// the design's smallest gaps.
constexpr int kGap = 4;
constexpr int kEdge = 8;
// Smaller than this a caption is no longer read.
constexpr int kSmallestPixels = 8;
// A push button's frame and a little air on each side of its text.
constexpr int kButtonFrame = 4;
bool sameRows(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// How far right the control may reach, in its parent's coordinates: to the
// next control on its rows, else to its parent's edge.
int rightLimit(const QWidget& control) {
    const QWidget& parent = *control.parentWidget();
    const bool inGroup = qobject_cast<const QGroupBox*>(&parent) != nullptr;
    int limit = parent.width() - (inGroup ? kGap : kEdge);
    const QRect own = control.geometry();
    for (const QWidget* sibling : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect other = sibling->geometry();
        if (sibling != &control && sameRows(own, other) && other.left() > own.right())
            limit = std::min(limit, other.left() - kGap);
    }
    return limit;
}

// Where the style draws a group box's caption, and how far it may go: to the
// first of the box's controls that reaches up into the caption's rows, else to
// the frame's end.
QRect titleRect(const QGroupBox& group) {
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = shownCaption(group.title());
    option.lineWidth = 1;
    option.textAlignment = group.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                         &group);
}
int titleLimit(const QGroupBox& group) {
    const QRect rows = titleRect(group);
    int limit = group.width() - kGap;
    for (const QWidget* child : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sameRows(rows, child->geometry())) limit = std::min(limit, child->x());
    }
    return limit;
}

template <class Fits> void shrinkUntil(QWidget& control, Fits fits) {
    QFont font = control.font();
    while (!fits() && font.pixelSize() > kSmallestPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        control.setFont(font);
    }
}

} // namespace

QString shownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i; // "&&" shows one '&'
        shown += caption[i];
    }
    return shown;
}

int captionWidth(const QWidget& control) {
    if (auto* button = qobject_cast<const QPushButton*>(&control))
        return control.fontMetrics().horizontalAdvance(shownCaption(button->text())) +
               2 * kButtonFrame;
    // Labels; radio buttons and check boxes with their indicator and its spacing.
    if (qobject_cast<const QLabel*>(&control) || qobject_cast<const QAbstractButton*>(&control))
        return control.sizeHint().width();
    return 0;
}

void fitCaptions(QWidget& form) {
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (auto* group = qobject_cast<QGroupBox*>(control)) {
            shrinkUntil(*group, [&] { return titleRect(*group).right() < titleLimit(*group); });
            continue;
        }
        if (captionWidth(*control) <= control->width()) continue;
        const int room = rightLimit(*control) - control->x();
        shrinkUntil(*control, [&] { return captionWidth(*control) <= room; });
        const int width = std::min(std::max(captionWidth(*control), control->width()), room);
        control->resize(width, control->height());
    }
}
