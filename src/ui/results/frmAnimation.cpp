/*
 * Shows a small dialog-flagged window with a bar and two labels for the source and destination of
 * a copy. showCopying sets both texts, turns the bar into a busy indicator by setting the range to
 * 0..0, and paints it at once. stopAnimation restores 0..1, and animationRunning reads the
 * maximum. The range is therefore the only state the three methods share.
 */
#include "ui/results/frmAnimation.h"

#include "ui/common/DisplayText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vesk::ui {

frmAnimation::frmAnimation(QWidget *parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("frmAnimation"));
    setWindowTitle(QStringLiteral("Copying..."));
    auto *layout = new QVBoxLayout(this);
    Animation1 = new QProgressBar(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setTextVisible(false);
    // A range of 0..1 with no value shows a still, empty bar, and animationRunning reads a maximum
    // of 1 as not running.
    Animation1->setRange(0, 1);
    layout->addWidget(Animation1);
    Label1 = new QLabel(QStringLiteral("From:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("To:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel *label : {Label1, Label2}) {
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        // The same minimum width for both labels keeps long paths from resizing the window.
        label->setMinimumWidth(360);
        layout->addWidget(label);
    }
}

void frmAnimation::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    raise(); // in front of the window that opened it
}

void frmAnimation::showCopying(const QString &from, const QString &to) {
    Label1->setText(displayText(from, kDisplayLineChars)); // names of a package's list of files
    Label2->setText(displayText(to, kDisplayLineChars));
    Animation1->setRange(0, 0); // a busy bar runs by itself
    // A caller that blocks the event loop during the copy would otherwise show neither text nor
    // bar. User input is left unprocessed here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmAnimation::stopAnimation() {
    Animation1->setRange(0, 1);
    Animation1->setValue(0);
}

bool frmAnimation::animationRunning() const {
    return Animation1->maximum() == 0;
}

} // namespace vesk::ui
