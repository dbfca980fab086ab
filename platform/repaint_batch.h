// Repaints asked for from a thread that shows pictures in steps. A tick of
// the frame pump decodes and shows several tiles; each asks for a repaint.
// Sent one by one, they wake the GUI thread once per tile and it paints the
// screen once per tile. Inside a RepaintBatch they are gathered instead and
// sent as one event when the batch ends, so the GUI thread wakes once and
// paints every tile of the tick in one pass. Outside a batch a repaint is
// asked for at once, as before.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

namespace platform {

class RepaintBatch {
public:
    // Opens a batch on this thread. Batches nest: the outermost one sends.
    RepaintBatch();
    // Sends the gathered repaints: one queued event that calls update() on
    // each window still there, in the order first asked, once each.
    ~RepaintBatch();
    RepaintBatch(const RepaintBatch&) = delete;
    RepaintBatch& operator=(const RepaintBatch&) = delete;

    // Queues a call of `window`'s update() on the window's thread: at the end
    // of this thread's batch, or at once when none is open. A null window is
    // ignored.
    static void Update(const QPointer<QObject>& window);

private:
    RepaintBatch* m_pOuter = nullptr;
    std::vector<QPointer<QObject>> m_windows;
};

}  // namespace platform
