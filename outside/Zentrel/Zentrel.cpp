/*
 * A C interface over ZtvPicture that opens, uses and closes decoders by handle. Open registers a
 * new decoder in a set shared by the whole process, decoding first looks the handle up there and
 * checks the request's headers, and close removes it. One mutex guards the set.
 */
#include "outside/Zentrel/Zentrel.h"

#include "outside/Zentrel/ZtvPicture.h"

#include <mutex>
#include <new>
#include <set>

namespace {

// A handle is the address of one of these; only addresses in the set are
// taken, so a stale or made-up handle is refused rather than followed.
struct Decoder {
    std::uint32_t frames = 0;
};

std::mutex g_lock;
std::set<Decoder*>& Open() {
    // Made on first use, so it exists even if a decoder is opened while other globals are still
    // being set up.
    static std::set<Decoder*> open;
    return open;
}

bool IsOpen(ZENTREL_HANDLE handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    // The handle is compared as an address and never followed, so any value can be asked about.
    return Open().count(static_cast<Decoder*>(handle)) != 0;
}

bool HeadersFit(const ZENTREL_REQUEST& r) {
    const ZENTREL_BITMAPINFOHEADER& in = r.pInHeader->header;
    const ZENTREL_BITMAPINFOHEADER& out = *r.pOutHeader;
    // The input's biSize covers the 8 reserved bytes too, 48 in all, while the output's is the
    // plain 40.
    return r.dwCommand == 1 && in.biSize == sizeof(ZENTREL_INPUT_HEADER) &&
           in.biWidth == ZENTREL_WIDTH && in.biHeight == ZENTREL_HEIGHT && in.biPlanes == 1 &&
           in.biBitCount == 24 && in.biCompression == ZENTREL_FOURCC_ADV1 &&
           out.biSize == sizeof(ZENTREL_BITMAPINFOHEADER) && out.biWidth == ZENTREL_WIDTH &&
           out.biHeight == ZENTREL_HEIGHT && out.biPlanes == 1 && out.biBitCount == 24 &&
           out.biCompression == ZENTREL_BI_RGB;
}

}  // namespace

// HeadersFit compares biSize with these sizes, so padding would change what callers have to send.
static_assert(sizeof(ZENTREL_BITMAPINFOHEADER) == 40);
static_assert(sizeof(ZENTREL_INPUT_HEADER) == 48);

extern "C" {

ZENTREL_HANDLE decompress601_open(void) {
    auto* decoder = new (std::nothrow) Decoder;
    if (decoder == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    Open().insert(decoder);
    return decoder;
}

int decompress601_ex(ZENTREL_HANDLE handle, ZENTREL_REQUEST* request) {
    if (handle == nullptr || !IsOpen(handle)) {
        return ZENTREL_E_HANDLE;
    }
    if (request == nullptr || request->pInHeader == nullptr || request->pOutHeader == nullptr ||
        request->pOutPixels == nullptr || !HeadersFit(*request)) {
        return ZENTREL_E_REQUEST;
    }
    const std::size_t size = request->pInHeader->header.biSizeImage;
    if (size > 0 && request->pInData == nullptr) {
        return ZENTREL_E_REQUEST;
    }
    const int result = zentrel::ZtvPicture::Decode(request->pInData, size, request->pOutPixels);
    if (result == ZENTREL_OK) {
        ++static_cast<Decoder*>(handle)->frames;
    }
    return result;
}

int decompress601_close(ZENTREL_HANDLE handle) {
    auto* decoder = static_cast<Decoder*>(handle);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Erasing under the lock decides who owns the decoder: of two closes of one handle, just
        // one gets to the delete.
        if (decoder == nullptr || Open().erase(decoder) == 0) {
            return ZENTREL_E_HANDLE;
        }
    }
    delete decoder;
    return ZENTREL_OK;
}

int decompress601_handles(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    return static_cast<int>(Open().size());
}

}  // extern "C"
