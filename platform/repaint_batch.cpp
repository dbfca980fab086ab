/*
 * Gathers repaint requests through a thread-local pointer to the outermost open batch. Update adds
 * to that batch, and its destructor posts the list. A batch must end on the thread that opened it,
 * inner ones first, as scoped locals do.
 */
#include "platform/repaint_batch.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

thread_local RepaintBatch* t_open = nullptr;

void UpdateNow(const QPointer<QObject>& window) {
    if (window != nullptr) {
        QMetaObject::invokeMethod(window, "update", Qt::QueuedConnection);
    }
}

}  // namespace

// An inner batch only notes that an outer one exists; its own list stays empty.
RepaintBatch::RepaintBatch() : m_pOuter(t_open) {
    if (m_pOuter == nullptr) {
        t_open = this;
    }
}

RepaintBatch::~RepaintBatch() {
    if (m_pOuter != nullptr) {
        return;
    }
    t_open = nullptr;
    if (m_windows.empty()) {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    // A single window gains nothing from gathering, and without an application object there is no
    // receiver for a joint event.
    if (app == nullptr || m_windows.size() == 1) {
        for (const QPointer<QObject>& window : m_windows) {
            UpdateNow(window);
        }
        return;
    }
    // Runs on the application's (GUI) thread; a window that went away in
    // the meantime is skipped.
    QMetaObject::invokeMethod(
        app,
        [windows = std::move(m_windows)] {
            for (const QPointer<QObject>& window : windows) {
                if (window != nullptr) {
                    // Runs directly for windows living on the application's thread, and is queued
                    // for others.
                    QMetaObject::invokeMethod(window, "update", Qt::AutoConnection);
                }
            }
        },
        Qt::QueuedConnection);
}

void RepaintBatch::Update(const QPointer<QObject>& window) {
    if (window == nullptr) {
        return;
    }
    RepaintBatch* batch = t_open;
    if (batch == nullptr) {
        UpdateNow(window);
        return;
    }
    auto& windows = batch->m_windows;
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
        windows.push_back(window);
    }
}

}  // namespace platform
