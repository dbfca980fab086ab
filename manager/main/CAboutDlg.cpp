/*
 * Builds the whole dialog in its constructor as one row of icon, version text and OK button, and
 * OK closes it through accept.
 */
#include "manager/main/CAboutDlg.h"

#include "manager/devices/ManagerTreeImages.h"
#include "uictrl/UtrixSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlg_100"));
    setWindowTitle(QString::fromUtf8("Manzor 정보"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(ManagerBitmap(128)));
    auto* text = new QLabel(QStringLiteral("Manzor Version 1.3.3"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    utrix::SetControlId(ok, 1);
    // Makes Enter press OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    // The stretch of 1 gives the text all spare width and keeps the button at the right edge.
    row->addWidget(text, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
}
