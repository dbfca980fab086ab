// A backup against devsim, below the dialog: a CInfoServer in backup mode
// logged in and answered, and copiers for chosen channels on threads of
// their own, with every report they post collected.
#pragma once

#include "../servoc/ServocHarness.h"
#include "livewnd/devsim_process.h"

#include "outside/Bakvoc/BakvocNotices.h"
#include "outside/Bakvoc/CBackupCopier.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace backuptest {

// Collects the copiers' reports, as a window would take them.
class ReportSink : public QObject {
public:
    std::vector<bakvoc::BackupFileInfo> files;
    std::vector<QString> errors;
    std::map<int, CBackupCopier*> copiers;  // channel -> copier

protected:
    bool event(QEvent* e) override {
        platform::NoticeEvent* n = platform::AsNotice(e);
        if (n == nullptr) {
            return QObject::event(e);
        }
        auto it = copiers.find(static_cast<int>(n->LParam()));
        if (it != copiers.end()) {
            it->second->ReportTaken();
        }
        if (n->Message() == WM_BACKVOC_FILE_CLOSED) {
            if (auto b = n->TakeValue<bakvoc::BackupFileInfo>()) {
                files.push_back(b->value);
            }
        } else if (n->Message() == WM_BACKVOC_WRITE_FAILED) {
            auto b = n->TakeValue<QString>();
            errors.push_back(b ? b->value : QString());
        }
        return true;
    }
};

// One copier on its own thread.
class CopierThread {
public:
    explicit CopierThread(ReportSink* sink) : copier(new CBackupCopier(sink)) {
        copier->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, copier, &QObject::deleteLater);
        thread.start();
    }
    ~CopierThread() {
        CBackupCopier* c = copier;
        QMetaObject::invokeMethod(
            c, [c] { c->Stop(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    void Start(const CBackupCopier::Source& source) {
        CBackupCopier* c = copier;
        QMetaObject::invokeMethod(
            c, [c, source] { c->Start(source); }, Qt::BlockingQueuedConnection);
    }
    void Finish(int graceMs) {
        CBackupCopier* c = copier;
        QMetaObject::invokeMethod(
            c, [c, graceMs] { c->Finish(graceMs); }, Qt::QueuedConnection);
    }

    QThread thread;
    CBackupCopier* copier;
};

}  // namespace backuptest
