// Notices between windows, threads and libraries: the posted and sent
// WM_USER messages of the original system, carried as Qt events.
//
// A notice keeps its message number and its two arguments (wParam, lParam).
// A notice that carries a heap block owns it: the receiver takes it with
// NoticeEvent::TakeBlock, and a block that nobody takes (the receiver ignored
// the notice, or was destroyed before delivery) is freed with the event, so
// a block is freed exactly once in every case.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <memory>
#include <utility>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr unsigned WM_USER = 0x0400;

// Base of every heap block carried by a notice.
class NoticeBlock {
public:
    virtual ~NoticeBlock() = default;
};

// A heap block holding one value of any movable type.
template <class T>
class NoticeValue final : public NoticeBlock {
public:
    explicit NoticeValue(T v) : value(std::move(v)) {}
    T value;
};

class NoticeEvent final : public QEvent {
public:
    NoticeEvent(unsigned message, WPARAM wParam, LPARAM lParam,
                std::unique_ptr<NoticeBlock> block = nullptr);
    ~NoticeEvent() override;

    static QEvent::Type EventType();

    unsigned Message() const { return m_message; }
    WPARAM WParam() const { return m_wParam; }
    LPARAM LParam() const { return m_lParam; }
    bool HasBlock() const { return m_block != nullptr; }

    // Takes ownership of the carried block; null when there is none.
    std::unique_ptr<NoticeBlock> TakeBlock() { return std::move(m_block); }

    // Takes the carried block when it holds a T, else returns null and leaves
    // the block to be freed with the event.
    template <class T>
    std::unique_ptr<NoticeValue<T>> TakeValue() {
        if (dynamic_cast<NoticeValue<T>*>(m_block.get()) == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<NoticeValue<T>>(static_cast<NoticeValue<T>*>(m_block.release()));
    }

    // The answer of a sent notice (SendNotice returns it).
    void SetResult(LRESULT result) { m_result = result; }
    LRESULT Result() const { return m_result; }

private:
    unsigned m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::unique_ptr<NoticeBlock> m_block;
    LRESULT m_result = 0;
};

// Posts a notice to the receiver's thread; thread-safe. Returns false (and
// frees the block) when there is no receiver.
bool PostNotice(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam,
                std::unique_ptr<NoticeBlock> block = nullptr);

template <class T>
bool PostNoticeValue(QObject* receiver, unsigned message, WPARAM wParam, T value) {
    return PostNotice(receiver, message, wParam, 0,
                      std::make_unique<NoticeValue<T>>(std::move(value)));
}

// Delivers a notice synchronously on the calling thread (which must be the
// receiver's thread) and returns the receiver's result; 0 when there is no
// receiver.
LRESULT SendNotice(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam,
                   std::unique_ptr<NoticeBlock> block = nullptr);

// Returns the notice when the event is one, else null. Receivers call it from
// their event() override.
inline NoticeEvent* AsNotice(QEvent* e) {
    return e != nullptr && e->type() == NoticeEvent::EventType() ? static_cast<NoticeEvent*>(e)
                                                                 : nullptr;
}

}  // namespace platform
