/*
 * Writes a block of packed three-byte pixels to disk as a JPEG, either in colour or reduced to one
 * grey channel first. The pixels are checked and converted before the file is opened, then libjpeg
 * encodes them row by row. A fatal libjpeg error is reported and jumps back into the encoder,
 * which returns false, and the caller then deletes the partial file. Messages go to one
 * process-wide sink guarded by a mutex, or to stderr while none is set.
 */
#include "livewnd/record/JpegFile.h"

#include <QFile>

#include <jpeglib.h>
#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

namespace livewnd {
namespace {

std::mutex g_sinkMutex;
JpegMessageSink g_sink;

// The sink is copied under the lock and called after its release, so a sink that replaces itself
// through SetJpegMessageSink does not deadlock.
void Report(const QString& caption, const QString& text) {
    JpegMessageSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(caption, text);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
    }
}

struct ErrorManager {
    // Must stay the first member: FatalError casts libjpeg's pointer to it back to the whole
    // ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

QString LibraryMessage(j_common_ptr cinfo) {
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    return QString::fromLocal8Bit(buffer);
}

[[noreturn]] void FatalError(j_common_ptr cinfo) {
    Report(QStringLiteral("JPEG Fatal Error"), LibraryMessage(cinfo));
    // libjpeg requires error_exit not to return. The strings of the report are already destroyed
    // here, so the jump skips no destructor.
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OutputMessage(j_common_ptr cinfo) {
    Report(QStringLiteral("JPEG Error"), LibraryMessage(cinfo));
}

// Kept free of C++ objects with destructors: libjpeg may longjmp out of any
// call below back to the setjmp here.
bool Compress(std::FILE* file, const std::uint8_t* rows, unsigned width, unsigned height,
              int components, int quality) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = FatalError;
    err.pub.output_message = OutputMessage;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Reads in_color_space, so that is set before; it also resets the quality tables, so the
    // quality is set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Rows have no padding: at width 5 in colour the stride is 15, and row 2 starts at byte 30.
    const std::size_t stride =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

void SetJpegMessageSink(JpegMessageSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

bool WriteRgbJpeg(const QString& path, const std::uint8_t* pixels, unsigned width, unsigned height,
                  bool colour, int quality) {
    if (pixels == nullptr || width == 0 || height == 0) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> grey;
    if (!colour) {
        try {
            grey.resize(count);
        } catch (const std::bad_alloc&) {
            Report(QString(), QStringLiteral("Memory error"));
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = pixels + i * 3;
            // The weights add up to 1000, so white stays 255 and pure red gives 76245 / 1000 = 76.
            grey[i] = static_cast<std::uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
        }
    }
    const QByteArray native = QFile::encodeName(path);
    std::FILE* file = std::fopen(native.constData(), "wb");
    if (file == nullptr) {
        Report(QString(), QStringLiteral("JpegFile :\nCan't open %1\n").arg(path));
        return false;
    }
    const bool ok =
        Compress(file, colour ? pixels : grey.data(), width, height, colour ? 3 : 1, quality);
    // Closing flushes buffered data, so a full disk may show only here; it counts as failure too.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        std::remove(native.constData());
        return false;
    }
    return true;
}

}  // namespace livewnd
