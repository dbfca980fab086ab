#include "decoder/simd/output_avx2.h"

#include <immintrin.h>

#include "decoder/dsp.h"
#include "decoder/output.h"

namespace vdec {
namespace {

// 32 pixels as two 16-pixel halves of packed YUV: luma interleaved with the
// chroma pairs, chroma first when kChromaFirst (UYVY), else luma first (YUY2).
// Widening Cb to 16 bits and putting Cr in the high bytes gives the chroma
// pairs of pixels 0-15 in the low lane and of 16-31 in the high lane, so the
// in-lane unpacks give pixels 0-7 | 16-23 and 8-15 | 24-31.
template <bool kChromaFirst>
void Pack32(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d) {
    const __m256i yy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i uu = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u)));
    const __m256i vv = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
    const __m256i uv = _mm256_or_si256(uu, _mm256_slli_epi16(vv, 8));
    const __m256i a = kChromaFirst ? _mm256_unpacklo_epi8(uv, yy) : _mm256_unpacklo_epi8(yy, uv);
    const __m256i b = kChromaFirst ? _mm256_unpackhi_epi8(uv, yy) : _mm256_unpackhi_epi8(yy, uv);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(a, b, 0x31));
}

template <bool kChromaFirst>
void RowPacked(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    int i = 0;
    for (; i + 32 <= w; i += 32) {
        Pack32<kChromaFirst>(y + i, u + i / 2, v + i / 2, d + 2 * i);
    }
    if (i < w) {
        // The last group: once more over the final 32 pixels when the row
        // holds that many (rewriting a few bytes with the same values),
        // else the reference row code.
        if (w >= 32) {
            const int at = (w - 32) & ~1;
            Pack32<kChromaFirst>(y + at, u + at / 2, v + at / 2, d + 2 * at);
        } else {
            OutputRowRef(kChromaFirst ? VDEC_OUT_UYVY : VDEC_OUT_YUY2)(y + i, u + i / 2, v + i / 2,
                                                                       d + 2 * i, w - i);
        }
    }
}

}  // namespace

void RowYuy2Avx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width) {
    RowPacked<false>(y, u, v, dst, width);
}

void RowUyvyAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width) {
    RowPacked<true>(y, u, v, dst, width);
}

void InitOutputAvx2(DecoderDsp* dsp) {
    dsp->outputRows.yuy2 = RowYuy2Avx2;
    dsp->outputRows.uyvy = RowUyvyAvx2;
}

}  // namespace vdec
