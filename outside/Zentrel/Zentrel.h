/* Zentrel: the gateway frame decoder. One frame in, one 360 x 243 24-bit
 * blue-green-red picture out, rows from the bottom, into the caller's
 * buffer.
 *
 * The frames it takes are pictures in the "ZTV1" wrapping of
 * docs/gateway-protocol.md (a baseline JPEG, or raw pixels). A gateway's own
 * "ADV1" video is not decoded: such a frame is refused like any other it
 * cannot read. */
#ifndef ZENTREL_ZENTREL_H
#define ZENTREL_ZENTREL_H

#include <stdint.h>

#if defined(ZENTREL_BUILD)
#define ZENTREL_API __attribute__((visibility("default")))
#else
#define ZENTREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ZENTREL_WIDTH 360
#define ZENTREL_HEIGHT 243
#define ZENTREL_PICTURE_BYTES (ZENTREL_WIDTH * ZENTREL_HEIGHT * 3)

/* Result codes: 0 a whole picture was written; anything else wrote
 * nothing. */
#define ZENTREL_OK 0
#define ZENTREL_E_HANDLE (-1)  /* not a handle of decompress601_open */
#define ZENTREL_E_REQUEST (-2) /* missing pointer, or headers that do not match */
#define ZENTREL_E_FORMAT (-3)  /* not a picture this decoder reads */
#define ZENTREL_E_DECODE (-4)  /* the picture's data is broken or short */

typedef void* ZENTREL_HANDLE;

/* BITMAPINFOHEADER's fields, in its order. */
typedef struct ZENTREL_BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} ZENTREL_BITMAPINFOHEADER;

/* The input header: size 48, 360 x 243, 1 plane, 24 bits, compression
 * "ADV1", biSizeImage the frame's length in bytes (every read stays within
 * it), then 8 zero bytes. */
typedef struct ZENTREL_INPUT_HEADER {
    ZENTREL_BITMAPINFOHEADER header;
    uint32_t reserved[2];
} ZENTREL_INPUT_HEADER;

/* The request, fields in this order: 1, 0, 0, the input header, the
 * frame's bytes, the output header (size 40, 360 x 243, 1 plane, 24 bits,
 * BI_RGB), and the picture buffer (ZENTREL_PICTURE_BYTES). */
typedef struct ZENTREL_REQUEST {
    uint32_t dwCommand;
    uint32_t dwReserved1;
    uint32_t dwReserved2;
    const ZENTREL_INPUT_HEADER* pInHeader;
    const uint8_t* pInData;
    const ZENTREL_BITMAPINFOHEADER* pOutHeader;
    uint8_t* pOutPixels;
} ZENTREL_REQUEST;

/* "ADV1" as a FOURCC. */
#define ZENTREL_FOURCC_ADV1 0x31564441u
#define ZENTREL_BI_RGB 0u

/* A new decoder; 0 when none could be made. */
ZENTREL_API ZENTREL_HANDLE decompress601_open(void);
/* Decodes one frame; ZENTREL_OK only when the whole picture was written,
 * otherwise the output buffer is untouched. */
ZENTREL_API int decompress601_ex(ZENTREL_HANDLE handle, ZENTREL_REQUEST* request);
/* Frees a decoder; ZENTREL_E_HANDLE for anything that is not an open one. */
ZENTREL_API int decompress601_close(ZENTREL_HANDLE handle);
/* How many decoders are open now (a leak shows here). */
ZENTREL_API int decompress601_handles(void);

#ifdef __cplusplus
}
#endif

#endif
