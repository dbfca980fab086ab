// The command entry: buffer sizes, commands and results, the size probe,
// header rejects, display order and the independence of instances.
#include <gtest/gtest.h>

#include <thread>

#include "decoder/jpeg_mode.h"
#include "decoder_harness.h"

namespace {

using dectest::BitWriter;
using dectest::Instance;
using vdec::VideoDecode;

std::vector<uint8_t> Fixture(const char* name) {
    return dectest::ReadFile(dectest::FixturePath(name));
}

// Splits at line feeds and skips empty lines: "a\n\nb" gives a and b, and a last line without a
// line feed still counts. In an .md5 fixture, entry i belongs to picture i in display order.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            out.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// Copies each frame, so the result outlives the stream; callers pass a temporary. The first frame
// of the fixtures also carries the layer header.
std::vector<std::vector<uint8_t>> Frames(const std::vector<uint8_t>& stream) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& f : m4v::SplitFrames(stream.data(), stream.size())) {
        out.emplace_back(stream.begin() + static_cast<long>(f.offset),
                         stream.begin() + static_cast<long>(f.offset + f.length));
    }
    return out;
}

std::string Md5(const std::vector<uint8_t>& v) {
    return dectest::Md5Hex(v.data(), v.size());
}

TEST(DecoderEntry, QueryMemorySizes) {
    struct Case {
        int w, h;
        int32_t store, postproc;
    };
    const Case cases[] = {
        {352, 240, 214784, 126720},
        {704, 480, 670720, 506880},
        {704, 576, 784384, 608256},
        {720, 576, 800256, 622080},
    };
    for (const Case& c : cases) {
        vdec::VideoDecodeInit init;
        init.width = c.w;
        init.height = c.h;
        vdec::VideoDecodeMemory mem;
        // The query needs a handle that is not null but no initialised instance, so the address of
        // a local int will do.
        const int handle = 0;
        ASSERT_EQ(VideoDecode(&handle, vdec::VDEC_CMD_QUERY_MEMORY, &init, &mem), 0);
        EXPECT_EQ(mem.sizes[0], c.store) << c.w << "x" << c.h;
        EXPECT_EQ(mem.sizes[1], c.store);
        EXPECT_EQ(mem.sizes[2], c.store);
        // The fourth size is one 4:2:0 picture without borders: 352 * 240 * 3 / 2 = 126720. The
        // first three are equal and larger.
        EXPECT_EQ(mem.sizes[3], c.postproc);
        for (int i = 4; i < 7; ++i) {
            EXPECT_GT(mem.sizes[i], 0);
        }
    }
}

TEST(DecoderEntry, SizesOutsideTheStoresAreRefused) {
    // Each pair breaks one rule. 0 and -16 are not positive, 360 and 250 are not multiples of 16,
    // and 736 and 592 are multiples of 16 but exceed the 720x576 that the query test accepts.
    const std::pair<int, int> bad[] = {{0, 240},   {360, 240}, {352, 250},
                                       {736, 576}, {720, 592}, {-16, 16}};
    for (auto [w, h] : bad) {
        vdec::VideoDecodeInit init;
        init.width = w;
        init.height = h;
        vdec::VideoDecodeMemory mem;
        const int handle = 0;
        EXPECT_EQ(VideoDecode(&handle, vdec::VDEC_CMD_QUERY_MEMORY, &init, &mem), 2)
            << w << "x" << h;
        Instance dec;
        // Init stops at its own query with the same code, so no buffers are allocated for these
        // sizes.
        EXPECT_EQ(dec.Init(w, h), 2) << w << "x" << h;
    }
}

TEST(DecoderEntry, CommandsAndResults) {
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    const uint32_t all[] = {vdec::VDEC_CMD_DECODE,     vdec::VDEC_CMD_QUERY_MEMORY,
                            vdec::VDEC_CMD_INIT,       vdec::VDEC_CMD_RELEASE,
                            vdec::VDEC_CMD_POSTPROC,   vdec::VDEC_CMD_OUTPUT_FORMAT,
                            vdec::VDEC_CMD_PROBE_SIZE, vdec::VDEC_CMD_QUERY,
                            vdec::VDEC_CMD_NOP,        5};
    for (uint32_t cmd : all) {
        // A null handle is refused before the command matters: even the no-op and the unlisted
        // number 5 give 2.
        EXPECT_EQ(VideoDecode(nullptr, cmd, &dec.init(), nullptr), 2) << cmd;
    }
    const int h = 0;
    // With a handle present these three need no other argument. QUERY answers with its own code 4,
    // not the 2 used for bad arguments.
    EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_QUERY, nullptr, nullptr), 4);
    EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_NOP, nullptr, nullptr), 0);
    EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_RELEASE, nullptr, nullptr), 0);
    // Commands that act on an instance need it named.
    int32_t level = 10;
    EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_POSTPROC, &level, nullptr), 2);
    vdec::VideoDecodeInit noBuffers;
    // A valid format is not enough: this init struct was given no buffers, so it names no
    // instance.
    noBuffers.format = vdec::VDEC_OUT_YUY2;
    EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_OUTPUT_FORMAT, &noBuffers, nullptr), 2);
    EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_DECODE, nullptr, &dec.init()), 2);
}

TEST(DecoderEntry, PostprocLevels) {
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    const int h = 0;
    // Both ends of the range 0 to 100 are accepted, and the nearest values outside it give 2.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {1, 0},  {50, 0},
                                                 {100, 0}, {-1, 2}, {101, 2}};
    for (auto [level, rc] : cases) {
        int32_t l = level;
        // The handle is an unrelated int here. The instance is found through the last argument,
        // dec.init().
        EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_POSTPROC, &l, &dec.init()), rc) << level;
    }
}

TEST(DecoderEntry, UnlistedCommandDecodes) {
    const auto frames = Frames(Fixture("intra_q2.m4v"));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    vdec::VideoDecodeFrame f;
    f.bitstream = frames[0].data();
    f.length = static_cast<int32_t>(frames[0].size());
    f.picture = dec.picture().data();
    f.capacity = static_cast<int32_t>(dec.picture().size());
    f.stride = 352;
    f.render = 1;
    // 5 is none of the listed commands and is handled as a decode. The frame is filled by hand
    // because Instance::Decode sends the regular command.
    EXPECT_EQ(VideoDecode(&dec, 5, &f, &dec.init()), 0);
    EXPECT_EQ(f.vopType, 0);
}

TEST(DecoderEntry, ProbeSize) {
    const auto stream = Fixture("p_mv4_fast.m4v");
    const auto frames = Frames(stream);
    const int h = 0;
    // One variable serves both ways: the length in bytes goes in and the packed picture size comes
    // out.
    int32_t io = static_cast<int32_t>(frames[0].size());
    EXPECT_EQ(
        VideoDecode(&h, vdec::VDEC_CMD_PROBE_SIZE, const_cast<uint8_t*>(frames[0].data()), &io), 0);
    // Width and height are packed as width * 4096 + height: 352 * 4096 + 240 = 1442032.
    EXPECT_EQ(io, 1442032);

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        // Kept apart from data.size() so that a case can state a shorter length than the data has,
        // such as 12 or 0.
        int32_t length;
        int32_t rc;
        int32_t size;
    };
    BitWriter v2;
    dectest::VolOptions o2;
    // The identifier adds 7 bits ahead of the size fields, so a probe that skipped it would read
    // the wrong width and height.
    o2.verid = 2;
    o2.width = 704;
    o2.height = 576;
    dectest::WriteVol(v2, o2);
    BitWriter gray;
    dectest::VolOptions og;
    og.shape = 3;
    dectest::WriteVol(gray, og);
    const std::vector<Case> cases = {
        {"version-2 layer", v2.bytes(), static_cast<int32_t>(v2.bytes().size()), 0,
         704 * 4096 + 576},
        {"VOP first", frames[1], static_cast<int32_t>(frames[1].size()), 3, 0},
        {"length ends before the size", frames[0], 12, 3, 0},
        {"grayscale shape", gray.bytes(), static_cast<int32_t>(gray.bytes().size()), 3, 0},
        {"zero length", frames[0], 0, 3, 0},
    };
    for (const Case& c : cases) {
        int32_t v = c.length;
        EXPECT_EQ(
            VideoDecode(&h, vdec::VDEC_CMD_PROBE_SIZE, const_cast<uint8_t*>(c.data.data()), &v),
            c.rc)
            << c.what;
        // After a refusal the value is not checked; the 0 in those cases is filler.
        if (c.rc == 0) {
            EXPECT_EQ(v, c.size) << c.what;
        }
    }
    // A missing stream is a bad argument and gives 2, whereas a stream without a usable size gives
    // 3.
    EXPECT_EQ(VideoDecode(&h, vdec::VDEC_CMD_PROBE_SIZE, nullptr, &io), 2);
}

// A frame that carries a layer header with the given options and an I-VOP.
std::vector<uint8_t> LayerFrame(const dectest::VolOptions& o) {
    BitWriter bw;
    dectest::WriteVol(bw, o);
    dectest::VopOptions v;
    dectest::WriteVopHeader(bw, v);
    // Puts some bits behind the header, so that the data does not end exactly where the header
    // does.
    bw.Put(0xFFFFFFFF, 32);
    return bw.bytes();
}

// Carries no layer header, so the decoder reads it with whatever layer settings it holds at that
// moment.
std::vector<uint8_t> VopFrame(const dectest::VopOptions& o) {
    BitWriter bw;
    dectest::WriteVopHeader(bw, o);
    bw.Put(0xFFFFFFFF, 32);
    return bw.bytes();
}

TEST(DecoderEntry, UnsupportedOrBrokenHeadersGiveThreeAndWriteNothing) {
    // Both lambdas start from valid defaults and apply one change, so the refusal can be traced to
    // that change.
    auto vol = [](auto change) {
        dectest::VolOptions o;
        change(o);
        return LayerFrame(o);
    };
    auto vop = [](auto change) {
        dectest::VopOptions o;
        // An increment below 15 fits in 4 bits. With the usual 5, the fields after it would shift
        // and a case would be refused for another reason than the one it names.
        o.timeBits = 4;  // the resolution before any layer header: 15
        change(o);
        return VopFrame(o);
    };
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"only stuffing", std::vector<uint8_t>(64, 0x7F)},
        {"data partitioning", vol([](auto& o) { o.dataPartitioned = 1; })},
        {"quarter sample", vol([](auto& o) {
             // Version 2 is needed because WriteVol writes this flag, like newpred and reduced
             // resolution below, just for that version.
             o.verid = 2;
             o.quarterSample = 1;
         })},
        {"binary shape", vol([](auto& o) { o.shape = 1; })},
        {"grayscale shape", vol([](auto& o) { o.shape = 3; })},
        {"sprites", vol([](auto& o) { o.spriteEnable = 1; })},
        {"complexity estimation", vol([](auto& o) { o.complexityDisable = 0; })},
        {"newpred", vol([](auto& o) {
             o.verid = 2;
             o.newpred = 1;
         })},
        {"reduced resolution", vol([](auto& o) {
             o.verid = 2;
             o.reducedResolution = 1;
         })},
        {"scalability", vol([](auto& o) { o.scalability = 1; })},
        {"quantiser wider than 5 bits", vol([](auto& o) {
             o.notEightBit = 1;
             o.quantPrecision = 6;
         })},
        {"layer larger than the buffers", vol([](auto& o) {
             // A valid size in itself. It is refused because the buffers were set up for 352x240.
             o.width = 704;
             o.height = 480;
         })},
        {"layer smaller than the buffers", vol([](auto& o) {
             o.width = 176;
             o.height = 144;
         })},
        {"vop_quant 0", vop([](auto& o) { o.quant = 0; })},
        {"P-VOP fcode 0", vop([](auto& o) {
             o.type = 1;
             o.fcode = 0;
         })},
        {"S-VOP", vop([](auto& o) { o.type = 3; })},
        {"B-VOP without two references", vop([](auto& o) { o.type = 2; })},
    };
    for (const auto& [what, data] : cases) {
        // A new instance for each case, so that a header accepted in part cannot influence the
        // next one.
        Instance dec;
        ASSERT_EQ(dec.Init(352, 240), 0);
        // Done after Init, which zeroes the picture. A pattern other than zero also reveals a
        // decoder that writes black or cleared pixels.
        std::fill(dec.picture().begin(), dec.picture().end(), 0xA5);
        EXPECT_EQ(dec.Decode(data), 3) << what;
        EXPECT_EQ(dec.frame().shown, 0) << what;
        EXPECT_TRUE(std::all_of(dec.picture().begin(), dec.picture().end(), [](uint8_t b) {
            return b == 0xA5;
        })) << what;
    }
}

TEST(DecoderEntry, RefusedVopLeavesReferencesAlone) {
    const auto frames = Frames(Fixture("p_mv4_fast.m4v"));
    const auto md5 = Lines(dectest::ReadText(dectest::FixturePath("p_mv4_fast.md5")));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    ASSERT_EQ(dec.Decode(frames[0]), 0);
    ASSERT_EQ(dec.Decode(frames[1]), 0);
    dectest::VopOptions bad;
    bad.type = 1;
    bad.quant = 0;
    // Five bits here and not four, because the fixture's layer header has been read by now.
    bad.timeBits = 5;
    EXPECT_EQ(dec.Decode(VopFrame(bad)), 3);
    // This call shows picture 1, which was decoded before the refused VOP. Had the refusal moved
    // the references on, the display order would slip, and picture 2 below would be predicted from
    // the wrong store.
    ASSERT_EQ(dec.Decode(frames[2]), 0);
    EXPECT_EQ(Md5(dec.Yuv420()), md5[1]);
    ASSERT_EQ(dec.Decode(frames[3]), 0);
    EXPECT_EQ(Md5(dec.Yuv420()), md5[2]);
}

TEST(DecoderEntry, DisplayOrderAndRenderOff) {
    const auto frames = Frames(Fixture("b2_mpegquant.m4v"));
    const auto md5 = Lines(dectest::ReadText(dectest::FixturePath("b2_mpegquant.md5")));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    // I: nothing decoded before it to show.
    ASSERT_EQ(dec.Decode(frames[0]), 0);
    EXPECT_EQ(dec.frame().shown, 0);
    // P: shows the I-picture, one call late.
    ASSERT_EQ(dec.Decode(frames[1]), 0);
    EXPECT_EQ(dec.frame().vopType, 1);
    ASSERT_EQ(dec.frame().shown, 1);
    EXPECT_EQ(Md5(dec.Yuv420()), md5[0]);
    // B-pictures show themselves; decoding without rendering still advances.
    ASSERT_EQ(dec.Decode(frames[2], false), 0);
    EXPECT_EQ(dec.frame().shown, 0);
    ASSERT_EQ(dec.Decode(frames[3]), 0);
    EXPECT_EQ(dec.frame().vopType, 2);
    EXPECT_EQ(Md5(dec.Yuv420()), md5[2]);
    // The next reference picture brings out the P-picture decoded in the second call. It is
    // picture 3, because both B-pictures come before it on display.
    ASSERT_EQ(dec.Decode(frames[4]), 0);
    EXPECT_EQ(Md5(dec.Yuv420()), md5[3]);
}

TEST(DecoderEntry, PictureCapacityIsChecked) {
    const auto frames = Frames(Fixture("intra_q2.m4v"));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    // Room for the luma alone: 84480 bytes where a YV12 picture takes 126720.
    std::vector<uint8_t> small(352 * 240, 0x11);
    vdec::VideoDecodeFrame f;
    f.bitstream = frames[0].data();
    f.length = static_cast<int32_t>(frames[0].size());
    f.picture = small.data();
    f.capacity = static_cast<int32_t>(small.size());
    f.stride = 352;
    f.render = 1;
    EXPECT_EQ(VideoDecode(&dec, vdec::VDEC_CMD_DECODE, &f, &dec.init()), 2);
    // The stated capacity is now enough, so the stride is the one thing left to refuse. The vector
    // still has 84480 bytes, so the refusal has to come before any row is written.
    f.capacity = 352 * 240 * 3 / 2;
    f.stride = 300;  // rows would overlap
    EXPECT_EQ(VideoDecode(&dec, vdec::VDEC_CMD_DECODE, &f, &dec.init()), 2);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t b) { return b == 0x11; }));
}

TEST(DecoderEntry, DamagedMacroblocksComeFromTheForwardReference) {
    const auto frames = Frames(Fixture("p_mv4_fast.m4v"));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    ASSERT_EQ(dec.Decode(frames[0]), 0);
    // Half of a P-VOP, then a broken tail that no table matches.
    std::vector<uint8_t> cut(frames[1].begin(),
                             frames[1].begin() + static_cast<long>(frames[1].size() / 2));
    cut.insert(cut.end(), {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00});
    // Damage inside a VOP is not a failed call: the code stays 0 and frame().result reports it.
    ASSERT_EQ(dec.Decode(cut), 0);
    EXPECT_EQ(dec.frame().result, 1);
    // The P call shows the I-picture, one call late. The damaged picture itself comes out with the
    // empty VOP that follows.
    const std::vector<uint8_t> intra = dec.Yuv420();
    ASSERT_EQ(dec.Decode(m4v::EmptyVop()), 0);
    const std::vector<uint8_t> damaged = dec.Yuv420();
    // The last macroblock row was never reached: it holds the I-picture.
    const size_t row = 352 * 16;
    // Rows 224 to 239 are the last of the 15 macroblock rows. The comparison covers their luma,
    // 352 * 16 = 5632 bytes from offset 78848.
    const size_t lastRow = 352 * 224;
    EXPECT_TRUE(std::equal(damaged.begin() + static_cast<long>(lastRow),
                           damaged.begin() + static_cast<long>(lastRow + row),
                           intra.begin() + static_cast<long>(lastRow)));
    // Shows that the part before the cut was really decoded, so the whole picture was not simply
    // replaced by the reference.
    EXPECT_NE(damaged, intra);
}

TEST(DecoderEntry, AllNotCodedPVopRepeatsTheReference) {
    const auto frames = Frames(Fixture("intra_q2.m4v"));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    ASSERT_EQ(dec.Decode(frames[0]), 0);
    BitWriter bw;
    dectest::VopOptions o;
    o.type = 1;
    o.timeBits = 5;
    dectest::WriteVopHeader(bw, o);
    // One bit per macroblock, 352 / 16 = 22 across and 240 / 16 = 15 down. A 1 means not coded:
    // the macroblock is copied from the reference without motion or residual.
    for (int i = 0; i < 22 * 15; ++i) {
        bw.PutBit(1);
    }
    bw.Stuff();
    ASSERT_EQ(dec.Decode(bw.bytes()), 0);
    // No damage is reported, so the 330 flags and the stuffing account for the whole VOP.
    EXPECT_EQ(dec.frame().result, 0);
    const std::vector<uint8_t> intra = dec.Yuv420();
    ASSERT_EQ(dec.Decode(m4v::EmptyVop()), 0);
    EXPECT_EQ(dec.Yuv420(), intra);
}

// Decodes a fixture and returns the MD5 of every shown picture.
std::vector<std::string> DecodeMd5(const char* name) {
    std::vector<std::string> out;
    // DecodeStream flushes at the end, so the list includes the last picture.
    for (const auto& p : dectest::DecodeStream(Fixture(name), 352, 240).pictures) {
        out.push_back(Md5(p));
    }
    return out;
}

TEST(DecoderEntry, InstancesAreIndependent) {
    const auto a = Frames(Fixture("interlaced_b2.m4v"));
    const auto b = Frames(Fixture("p_mv4_fast.m4v"));
    const auto md5a = Lines(dectest::ReadText(dectest::FixturePath("interlaced_b2.md5")));
    const auto md5b = Lines(dectest::ReadText(dectest::FixturePath("p_mv4_fast.md5")));
    // Alternating on one thread.
    Instance da;
    Instance db;
    ASSERT_EQ(da.Init(352, 240), 0);
    ASSERT_EQ(db.Init(352, 240), 0);
    std::vector<std::string> outA;
    std::vector<std::string> outB;
    // The decoders take turns frame by frame, so state shared between them would spoil the next
    // picture of the other. The bounds are tested per stream because the lengths may differ.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size() && da.Decode(a[i]) == 0 && da.frame().shown) {
            outA.push_back(Md5(da.Yuv420()));
        }
        if (i < b.size() && db.Decode(b[i]) == 0 && db.frame().shown) {
            outB.push_back(Md5(db.Yuv420()));
        }
    }
    // This loop does not flush, so the last reference picture stays inside each decoder and the
    // list is one shorter than the fixture's.
    ASSERT_EQ(outA.size(), md5a.size() - 1);
    ASSERT_EQ(outB.size(), md5b.size() - 1);
    EXPECT_TRUE(std::equal(outA.begin(), outA.end(), md5a.begin()));
    EXPECT_TRUE(std::equal(outB.begin(), outB.end(), md5b.begin()));
    // At the same time on two threads.
    std::vector<std::string> ta;
    std::vector<std::string> tb;
    // Each thread creates its own Instance inside DecodeStream and writes its own vector, which is
    // read after the joins. These runs include the flush and match the full lists.
    std::thread t1([&] { ta = DecodeMd5("interlaced_b2.m4v"); });
    std::thread t2([&] { tb = DecodeMd5("p_mv4_fast.m4v"); });
    t1.join();
    t2.join();
    EXPECT_EQ(ta, md5a);
    EXPECT_EQ(tb, md5b);
}

TEST(DecoderEntry, DecodeOrderFlagShowsEachPictureAtOnce) {
    const auto frames = Frames(Fixture("p_mv4_fast.m4v"));
    const auto md5 = Lines(dectest::ReadText(dectest::FixturePath("p_mv4_fast.md5")));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    int32_t decodeOrder = 1;
    // A second initialisation over the same buffers, this time with the order flag in the last
    // argument, which Instance::Init leaves null.
    ASSERT_EQ(VideoDecode(&dec, vdec::VDEC_CMD_INIT, &dec.init(), &decodeOrder), 0);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(dec.Decode(frames[i]), 0);
        ASSERT_EQ(dec.frame().shown, 1);
        // Index i and not i - 1: the delay of one call is gone, and even the first I-picture is
        // shown by its own call.
        EXPECT_EQ(Md5(dec.Yuv420()), md5[i]) << i;
    }
}

TEST(DecoderEntry, UnknownOutputFormatKeepsTheConversionTopDown) {
    const auto frames = Frames(Fixture("intra_q2.m4v"));
    // A laterFormat of 0 means that the format given at initialisation stays.
    auto render = [&](int initFormat, int laterFormat) {
        Instance dec;
        EXPECT_EQ(dec.Init(352, 240, initFormat), 0);
        if (laterFormat != 0) {
            dec.init().format = laterFormat;
            EXPECT_EQ(VideoDecode(&dec, vdec::VDEC_CMD_OUTPUT_FORMAT, &dec.init(), nullptr), 0);
        }
        // The first call shows nothing in display order, so the second is needed to get the first
        // picture converted.
        dec.Decode(frames[0]);
        dec.Decode(frames[1]);
        EXPECT_EQ(dec.frame().shown, 1);
        return std::vector<uint8_t>(dec.picture().begin(), dec.picture().begin() + 352 * 240 * 4);
    };
    const auto bottomUp = render(vdec::VDEC_OUT_RGB32, 0);
    const auto topDown = render(vdec::VDEC_OUT_RGB32_TOPDOWN, 0);
    // Without this check the next one would prove little, since both directions might give the
    // same bytes.
    EXPECT_NE(bottomUp, topDown);
    // 12 is not a known format. The RGB32 conversion stays in use but loses its bottom-up order,
    // so the bytes equal the top-down output.
    EXPECT_EQ(render(vdec::VDEC_OUT_RGB32, 12), topDown);
}

TEST(DecoderEntry, PostprocessingLeavesReferencesAlone) {
    const auto frames = Frames(Fixture("b2_mpegquant.m4v"));
    const auto md5 = Lines(dectest::ReadText(dectest::FixturePath("b2_mpegquant.md5")));
    Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    int32_t level = 60;
    ASSERT_EQ(VideoDecode(&dec, vdec::VDEC_CMD_POSTPROC, &level, &dec.init()), 0);
    // Call i shows picture i - 1 in this stream, so the last of these six calls leaves picture 4
    // in the buffer.
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(dec.Decode(frames[i]), 0);
    }
    EXPECT_EQ(dec.frame().shown, 1);
    EXPECT_NE(Md5(dec.Yuv420()), md5[4]);  // smoothed
    level = 0;
    ASSERT_EQ(VideoDecode(&dec, vdec::VDEC_CMD_POSTPROC, &level, &dec.init()), 0);
    // With the filter off, the pictures match the fixture exactly although their references were
    // decoded while it was on. Smoothing written back into the stores would carry on through
    // prediction and show up here.
    for (size_t i = 6; i < 10; ++i) {
        ASSERT_EQ(dec.Decode(frames[i]), 0);
        EXPECT_EQ(Md5(dec.Yuv420()), md5[i - 1]) << i;
    }
}

TEST(DecoderEntry, JpegModeAndUnknownModes) {
    const auto jpeg =
        dectest::ReadFile(dectest::SourceDir() + "/tests/decoder/data/jpeg_mode_plain.jpg");
    ASSERT_FALSE(jpeg.empty());
    Instance dec;
    ASSERT_EQ(dec.Init(96, 64, vdec::VDEC_OUT_YV12, vdec::VDEC_MODE_JPEG), 0);
    ASSERT_EQ(dec.Decode(jpeg), 0);
    // JPEG mode has no reordering, so the first call already shows its picture.
    EXPECT_EQ(dec.frame().shown, 1);
    EXPECT_EQ(dec.frame().result, 0);
    // The same picture as the JPEG mode gives on its own state.
    std::vector<uint8_t> state(vdec::JpegModeStateBytes(96, 64), 0);
    std::vector<uint8_t> direct(96 * 64 * 3 / 2);
    ASSERT_EQ(vdec::JpegModeDecode(vdec::InstanceDsp(), state.data(), state.size(), jpeg.data(),
                                   static_cast<int>(jpeg.size()), direct.data(), 96, 96, 64,
                                   vdec::VDEC_OUT_YV12),
              0);
    // Compares 96 * 64 * 3 / 2 = 9216 bytes, the YV12 picture; the rest of the larger picture
    // buffer is left out.
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), dec.picture().begin()));
    // Buffers that were not zero before initialisation give the same
    // picture, also for a damaged scan that leaves blocks unwritten.
    const auto restart =
        dectest::ReadFile(dectest::SourceDir() + "/tests/decoder/data/jpeg_mode_restart.jpg");
    ASSERT_FALSE(restart.empty());
    // Once the whole file, and once its first two thirds, which breaks off inside the data.
    for (const size_t cut : {restart.size(), restart.size() * 2 / 3}) {
        const std::vector<uint8_t> part(restart.begin(),
                                        restart.begin() + static_cast<std::ptrdiff_t>(cut));
        Instance clean;
        Instance dirty;
        ASSERT_EQ(clean.Init(96, 64, vdec::VDEC_OUT_YV12, vdec::VDEC_MODE_JPEG), 0);
        // The last argument fills the decoder's buffers with 0xA5 before initialisation, while
        // clean starts from zeros.
        ASSERT_EQ(dirty.Init(96, 64, vdec::VDEC_OUT_YV12, vdec::VDEC_MODE_JPEG, 0xA5), 0);
        // The code itself is left open for the cut file; both instances just have to agree on it
        // and on every byte of the picture.
        EXPECT_EQ(clean.Decode(part), dirty.Decode(part)) << cut;
        EXPECT_EQ(clean.picture(), dirty.picture()) << cut;
    }
    const auto frames = Frames(Fixture("intra_q2.m4v"));
    Instance odd;
    // Initialisation accepts a mode number it does not know. The refusal comes with the first
    // decode, as 3.
    ASSERT_EQ(odd.Init(352, 240, vdec::VDEC_OUT_YV12, 7), 0);
    EXPECT_EQ(odd.Decode(frames[0]), 3);
}

}  // namespace
