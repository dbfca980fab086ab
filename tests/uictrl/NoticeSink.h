// A parent window for control tests: records every notice it receives.
#pragma once

#include "platform/notice.h"

#include <QCoreApplication>
#include <QWidget>

#include <vector>

struct RecordedNotice {
    unsigned message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const RecordedNotice&) const = default;
};

class NoticeSink : public QWidget {
public:
    std::vector<RecordedNotice> notices;

    // Posted notices arrive once the event loop runs.
    std::vector<RecordedNotice> Take() {
        QCoreApplication::sendPostedEvents();
        std::vector<RecordedNotice> out;
        out.swap(notices);
        return out;
    }

protected:
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e)) {
            notices.push_back({n->Message(), n->WParam(), n->LParam()});
            return true;
        }
        return QWidget::event(e);
    }
};
