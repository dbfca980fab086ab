// SSE2 twins of the output row converters; bit-exact with OutputRowsRef().
#pragma once

#include "decoder/dsp.h"

namespace vdec {

OutputRows OutputRowsSse2();

}  // namespace vdec
