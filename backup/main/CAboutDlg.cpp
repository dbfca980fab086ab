#include "backup/main/CAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlg_100"));
    setWindowTitle(QStringLiteral("Bakmor 정보"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ctl_icon"));
    // Without a parent there is no window icon to borrow, so the label stays empty.
    if (parent != nullptr) {
        icon->setPixmap(parent->windowIcon().pixmap(32, 32));
    }
    auto* name = new QLabel(QStringLiteral("Bakmor version 1.3.3"), this);
    auto* note = new QLabel(QStringLiteral("Copyright (C) Quellmar Ostvane"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ctl_1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    setLayout(row);
    // The size hint comes from the layout, so the size is fixed only after setLayout.
    setFixedSize(sizeHint());
}
