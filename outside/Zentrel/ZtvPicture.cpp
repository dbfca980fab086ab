#include "outside/Zentrel/ZtvPicture.h"

#include "outside/Zentrel/Zentrel.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>

namespace zentrel {

namespace {

constexpr std::size_t kRowBytes = ZENTREL_WIDTH * 3;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// A warning means libjpeg made up part of the picture (short or corrupt
// data); such a picture is not a whole one.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        OnError(cinfo);
    }
}

void OnOutput(j_common_ptr) {}

}  // namespace

int ZtvPicture::Decode(const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
    if (data == nullptr || out == nullptr || size < kZtvHeaderSize) {
        return ZENTREL_E_FORMAT;
    }
    if (std::memcmp(data, "ZTV1", 4) != 0 || U16(data + 4) != ZENTREL_WIDTH ||
        U16(data + 6) != ZENTREL_HEIGHT || data[9] != 0 || data[10] != 0 || data[11] != 0) {
        return ZENTREL_E_FORMAT;
    }
    const std::uint32_t length = U32(data + 12);
    // The picture fills the frame exactly: a short one is cut off, a long
    // one is not what its header says.
    if (length != size - kZtvHeaderSize) {
        return ZENTREL_E_DECODE;
    }
    const std::uint8_t* body = data + kZtvHeaderSize;
    switch (data[8]) {
        case kZtvRaw:
            if (length != ZENTREL_PICTURE_BYTES) {
                return ZENTREL_E_DECODE;
            }
            std::memcpy(out, body, ZENTREL_PICTURE_BYTES);
            return ZENTREL_OK;
        case kZtvJpeg: {
            // Decoded aside (and owned here, where no jump of libjpeg's error
            // exit can skip its release), so a picture that breaks half-way
            // leaves out untouched.
            std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow)
                                                     std::uint8_t[ZENTREL_PICTURE_BYTES]);
            if (rows == nullptr) {
                return ZENTREL_E_DECODE;
            }
            const int result = DecodeJpeg(body, length, rows.get());
            if (result == ZENTREL_OK) {
                std::memcpy(out, rows.get(), ZENTREL_PICTURE_BYTES);
            }
            return result;
        }
        default:
            return ZENTREL_E_FORMAT;
    }
}

int ZtvPicture::DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint8_t* rows) {
    if (size == 0) {
        return ZENTREL_E_DECODE;
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.pub.output_message = OnOutput;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return ZENTREL_E_DECODE;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return ZENTREL_E_DECODE;
    }
    // Baseline pictures of the one size only: a progressive or arithmetic
    // picture is not what a gateway sends.
    if (cinfo.image_width != ZENTREL_WIDTH || cinfo.image_height != ZENTREL_HEIGHT ||
        cinfo.progressive_mode || cinfo.arith_code ||
        (cinfo.num_components != 1 && cinfo.num_components != 3)) {
        jpeg_destroy_decompress(&cinfo);
        return ZENTREL_E_FORMAT;
    }
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != ZENTREL_WIDTH || cinfo.output_height != ZENTREL_HEIGHT ||
        cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return ZENTREL_E_FORMAT;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows from the bottom: the top row goes last.
        JSAMPROW row = rows + (ZENTREL_HEIGHT - 1 - cinfo.output_scanline) * kRowBytes;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            jpeg_destroy_decompress(&cinfo);
            return ZENTREL_E_DECODE;
        }
    }
    jpeg_finish_decompress(&cinfo);
    const bool whole = err.pub.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    return whole ? ZENTREL_OK : ZENTREL_E_DECODE;
}

}  // namespace zentrel
