/*
 * Turns a JPEG held in memory into packed 24-bit rows, or reports just its dimensions, using
 * libjpeg. Both public calls check the data pointer and length, zero a Job on their own stack and
 * pass it to Run, which takes a null output pointer as the request to stop after the header. A
 * fatal libjpeg error jumps back into Run, which frees the decoder state and returns a result
 * code. No state is shared between calls.
 */
#include "livewnd/pipeline/CJpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace livewnd {

namespace {

// base must stay the first member: libjpeg keeps only a pointer to it, and OnFatal casts that
// pointer back to the whole record to reach jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnFatal(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(err->jump, 1);
}

// Device pictures often carry small defects; libjpeg's warnings would only
// flood stderr.
void OnMessage(j_common_ptr /*info*/) {}

// Everything that must survive a longjmp lives in this plain record, so no
// destructor is skipped.
struct Job {
    jpeg_decompress_struct info;
    ErrorManager err;
};

int Run(Job* job, const std::uint8_t* data, std::size_t length, std::uint8_t* out, int width,
        int height, int* gotWidth, int* gotHeight) {
    job->info.err = jpeg_std_error(&job->err.base);
    job->err.base.error_exit = OnFatal;
    job->err.base.output_message = OnMessage;
    // Set before jpeg_create_decompress, which can itself fail; the destroy is harmless then
    // because the caller zeroed the Job.
    if (setjmp(job->err.jump) != 0) {
        jpeg_destroy_decompress(&job->info);
        return CJpegDecoder::kCorrupt;
    }
    jpeg_create_decompress(&job->info);
    jpeg_mem_src(&job->info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&job->info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&job->info);
        return CJpegDecoder::kCorrupt;
    }
    if (out == nullptr) {
        *gotWidth = static_cast<int>(job->info.image_width);
        *gotHeight = static_cast<int>(job->info.image_height);
        jpeg_destroy_decompress(&job->info);
        return CJpegDecoder::kOk;
    }
    // Chosen after jpeg_read_header, which sets the default output colours, and before
    // jpeg_start_decompress, which acts on the choice.
    job->info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&job->info);
    if (static_cast<int>(job->info.output_width) != width ||
        static_cast<int>(job->info.output_height) != height || job->info.output_components != 3) {
        jpeg_abort_decompress(&job->info);
        jpeg_destroy_decompress(&job->info);
        return CJpegDecoder::kWrongSize;
    }
    // Rows are packed without padding: at width 352 the stride is 1056, so row 2 starts at byte
    // 2112.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (job->info.output_scanline < job->info.output_height) {
        JSAMPROW row = out + stride * job->info.output_scanline;
        if (jpeg_read_scanlines(&job->info, &row, 1) != 1) {
            break;
        }
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    return CJpegDecoder::kOk;
}

}  // namespace

int CJpegDecoder::Decode(const std::uint8_t* data, std::size_t length, std::uint8_t* out, int width,
                         int height) {
    if (data == nullptr || length < 4 || out == nullptr || width <= 0 || height <= 0) {
        return kBadInput;
    }
    Job job{};
    int w = 0;
    int h = 0;
    return Run(&job, data, length, out, width, height, &w, &h);
}

bool CJpegDecoder::ReadSize(const std::uint8_t* data, std::size_t length, int* width, int* height) {
    if (data == nullptr || length < 4) {
        return false;
    }
    Job job{};
    return Run(&job, data, length, nullptr, 0, 0, width, height) == kOk;
}

}  // namespace livewnd
