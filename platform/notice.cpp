/*
 * Builds notice events and delivers them through Qt, either queued by PostNotice or directly by
 * SendNotice. In both, ownership of the block passes from the caller into the event.
 */
#include "platform/notice.h"

#include <QCoreApplication>

namespace platform {

NoticeEvent::NoticeEvent(unsigned message, WPARAM wParam, LPARAM lParam,
                         std::unique_ptr<NoticeBlock> block)
    : QEvent(EventType()),
      m_message(message),
      m_wParam(wParam),
      m_lParam(lParam),
      m_block(std::move(block)) {}

NoticeEvent::~NoticeEvent() = default;

QEvent::Type NoticeEvent::EventType() {
    // Registered once, on first use, so events and AsNotice compare against the same number.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostNotice(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam,
                std::unique_ptr<NoticeBlock> block) {
    if (receiver == nullptr) {
        return false;
    }
    // Must be on the heap: Qt's queue takes the event over and deletes it.
    QCoreApplication::postEvent(receiver,
                                new NoticeEvent(message, wParam, lParam, std::move(block)));
    return true;
}

LRESULT SendNotice(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam,
                   std::unique_ptr<NoticeBlock> block) {
    if (receiver == nullptr) {
        return 0;
    }
    // sendEvent does not delete the event, so it can live on the stack and its result be read
    // afterwards.
    NoticeEvent event(message, wParam, lParam, std::move(block));
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}

}  // namespace platform
