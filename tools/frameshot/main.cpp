// frameshot INPUT.m4v OUTPUT.png [--frame N] [--caption TEXT] [--view WxH] [--flip]
//           [--deinterlace]
// Decodes frames 0..N of the stream through the decoder adapter, shows the
// last picture through the presenter with its caption in a tile-sized window
// (offscreen), and saves the window as a PNG.
#include "decoder/VideoDecode.h"
#include "livewnd/picture/CDDrawRenderer.h"
#include "livewnd/picture/CVideoDecoder.h"
#include "tools/m4vdec/m4v_split.h"
#include "tools/toolargs/ToolArgs.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

// Lends the renderer a paint event: the black ground and yellow border go down first, then the
// renderer paints over them. The view doesn't own the renderer, which has to outlive it.
class TileView : public QWidget {
public:
    explicit TileView(livewnd::CDDrawRenderer* renderer) : m_renderer(renderer) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(Qt::yellow);
        // A one-pixel outline covers one pixel more than the size it is given, so the - 1 keeps
        // the right and bottom edges inside the widget.
        p.drawRect(0, 0, width() - 1, height() - 1);
        m_renderer->Paint(p);
    }

private:
    livewnd::CDDrawRenderer* m_renderer;
};

int Fail(const char* message) {
    std::fprintf(stderr, "frameshot: %s\n", message);
    return 1;
}

// Picture size from the first layer header: the decoder's size probe.
bool ProbeSize(const std::vector<uint8_t>& data, int* width, int* height) {
    // In: the bytes readable; out: width * 4096 + height.
    int32_t io = static_cast<int32_t>(std::min<size_t>(data.size(), 1 << 20));
    // The same variable carries the length in, capped at 1 MiB, and the packed size out. A 352x240
    // picture comes back as 352 * 4096 + 240 = 1442032, which / and % split again; this works for
    // heights below 4096.
    if (vdec::VideoDecode(&io, vdec::VDEC_CMD_PROBE_SIZE, const_cast<uint8_t*>(data.data()), &io) !=
            vdec::VDEC_OK ||
        io <= 0) {
        return false;
    }
    *width = io / 4096;
    *height = io % 4096;
    // A positive result can still have a zero part, such as 4096, which splits into 1x0. It is
    // refused because both sides size the picture buffer.
    return *width > 0 && *height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: frameshot INPUT.m4v OUTPUT.png [--frame N] [--caption TEXT] [--view WxH] "
        "[--flip] [--deinterlace]\n"
        "Saves one decoded frame as the tile shows it, with its caption.\n";
    // A result of zero or more is the exit code; a negative one lets the run go on.
    if (const int exit = toolargs::Check(argc, argv,
                                         {{"--frame", true},
                                          {"--caption", true},
                                          {"--view", true},
                                          {"--flip"},
                                          {"--deinterlace"}},
                                         kUsage);
        exit >= 0) {
        return exit;
    }
    QApplication app(argc, argv);
    // QApplication takes out the options meant for Qt, such as -platform, so the loop reads this
    // list and not the raw arguments.
    const QStringList args = app.arguments();
    QString input, output, caption = QStringLiteral("CAM 01");
    int frame = 0, viewW = 0, viewH = 0;
    bool flip = false, deinterlace = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--frame" && i + 1 < args.size()) {
            frame = args[++i].toInt();
        } else if (a == "--caption" && i + 1 < args.size()) {
            caption = args[++i];
        } else if (a == "--view" && i + 1 < args.size()) {
            // value() gives an empty string for a missing part, so "640" reads as 640 and 0, and
            // the size check further down then falls back to the picture's own size for both
            // sides.
            const QStringList wh = args[++i].split('x');
            viewW = wh.value(0).toInt();
            viewH = wh.value(1).toInt();
        } else if (a == "--flip") {
            flip = true;
        } else if (a == "--deinterlace") {
            deinterlace = true;
        } else if (input.isEmpty()) {
            input = a;
        } else {
            // The first free argument is the input; a later one replaces the output, so the last
            // one given wins.
            output = a;
        }
    }
    if (input.isEmpty() || output.isEmpty()) {
        return Fail(
            "usage: frameshot INPUT.m4v OUTPUT.png [--frame N] [--caption TEXT] [--view WxH] "
            "[--flip] [--deinterlace]");
    }
    QFile f(input);
    if (!f.open(QIODevice::ReadOnly)) {
        return Fail("cannot read the input stream");
    }
    const QByteArray bytes = f.readAll();
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    int width = 0, height = 0;
    if (!ProbeSize(data, &width, &height)) {
        return Fail("no video object layer header at the start of the stream");
    }
    if (viewW <= 0 || viewH <= 0) {
        viewW = width;
        viewH = height;
    }

    livewnd::CVideoDecoder decoder;
    if (!decoder.Open(&decoder, width, height, livewnd::CVideoDecoder::kDisplayYuy2)) {
        return Fail("the decoder refused the picture size");
    }
    // YUY2 takes two bytes a pixel, so a 352x240 picture needs 168960 bytes.
    std::vector<uint8_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
    const auto frames = m4v::SplitFrames(data.data(), data.size());
    bool shown = false;
    // Decoding starts at the beginning of the stream, since a predicted picture builds on the ones
    // before it.
    for (size_t n = 0; n < frames.size() && static_cast<int>(n) <= frame + 1; ++n) {
        // Each call gets the same buffer, so later pictures replace earlier ones. One shown
        // picture is enough for success, even if a later unit fails or has nothing to show.
        if (decoder.Decode(data.data() + frames[n].offset, static_cast<int>(frames[n].length),
                           picture.data(), false) &&
            decoder.LastShown()) {
            shown = true;
        }
    }
    if (!shown) {
        return Fail("no picture was decoded");
    }

    livewnd::CDDrawRenderer renderer;
    // Declared after the renderer it points to, so it is destroyed first.
    TileView view(&renderer);
    view.resize(viewW, viewH);
    // Here zero means success, unlike the decoder's Open, which returns true.
    if (renderer.Init(&view, 0, 0, width, height, viewW, viewH, flip) != 0) {
        return Fail("the presenter refused the picture size");
    }
    renderer.m_bDeinterlace = deinterlace;
    renderer.Draw(picture.data(), caption);
    // grab() runs paintEvent into a pixmap without the window ever being shown, so this is where
    // the renderer paints the picture.
    if (!view.grab().save(output, "PNG")) {
        return Fail("cannot write the PNG");
    }
    std::printf("frameshot: %dx%d picture in a %dx%d view -> %s\n", width, height, viewW, viewH,
                qPrintable(output));
    return 0;
}
