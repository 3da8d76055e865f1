#pragma once

#include "ui/dialogs/dump_dialog.h"
#include "ui/main/main_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

// Runs the main window's dump settings command as the operator does: the
// dialog, once shown, is filled by set and closed with OK (or Cancel).
inline void confirmDumpSettings(MainWindow& main, DumpDialog& dialog,
                                const std::function<void(DumpDialog&)>& set, bool ok = true) {
    DumpDialog* d = &dialog;
    QTimer::singleShot(0, d, [d, set, ok] {
        set(*d);
        (ok ? d->okButton : d->cancelButton)->click();
    });
    main.editDumpSettings();
}

// The dump enabled with "Now" and a finish the given seconds later, into
// fileName; the rest as the dialog holds it.
inline void startDumpFromNow(MainWindow& main, DumpDialog& dialog, const QString& fileName,
                             int secondsToFinish) {
    confirmDumpSettings(main, dialog, [&](DumpDialog& d) {
        d.enableCheck->setChecked(true);
        d.nowButton->click();
        const QDateTime finish = d.startAt().addSecs(secondsToFinish);
        d.finishDateEdit->setDate(finish.date());
        d.finishTimeEdit->setTime(finish.time());
        d.fileNameEdit->setText(fileName);
    });
}
