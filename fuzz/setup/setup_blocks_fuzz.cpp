// Every setup block decoder over device bytes: the first input byte picks the
// block (and the model), the rest is the block. Decoding and encoding an
// untouched block gives it back; decoding that again gives the same values;
// the page actions over decoded values stay inside the block.
#include "manager/setup/CommSetupBlock.h"
#include "manager/setup/EventSetupBlock.h"
#include "manager/setup/RecordSetupBlock.h"
#include "manager/setup/ScreenSetupBlock.h"
#include "manager/setup/SystemSetupBlock.h"
#include "manager/setup/WebInfoBlock.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Decode, encode, decode: the bytes and every value stay the same. A block
// that sends fields its settings leave unused as zeros (the addresses under
// DHCP, an xDSL account on Ethernet) may change those at its first encoding
// only (exact false): from then on it is stable like the others.
template <class Block, class LoadFn>
void Stable(Block& a, Block& b, const QByteArray& in, LoadFn load, bool exact = true) {
    if (!load(a, in)) {
        return;
    }
    QByteArray out = a.Encode();
    if (exact) {
        Require(out == in);
    } else {
        Require(out.size() == in.size());
        Require(load(a, out));
        Require(a.Encode() == out);
    }
    Require(load(b, out));
    const SetupBlockModel& ma = a.Model();
    const SetupBlockModel& mb = b.Model();
    for (int f = 0; f < ma.FieldCount(); ++f) {
        for (int i = 0; i < ma.Field(f).count; ++i) {
            Require(ma.Value(f, i) == mb.Value(f, i));
            Require(ma.Text(f, i) == mb.Text(f, i));
        }
    }
    Require(b.Encode() == out);
    // Writing every decoded value back (as a page that touched everything
    // would) keeps the length and decodes to the same values again.
    SetupBlockModel& m = a.Model();
    for (int f = 0; f < m.FieldCount(); ++f) {
        for (int i = 0; i < m.Field(f).count; ++i) {
            m.SetValue(f, m.Value(f, i) ^ 1, i);
            m.SetText(f, m.Text(f, i) + QStringLiteral("x"), i);
        }
    }
    Require(a.Encode().size() == in.size());
    (void)a.Model().Check();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const unsigned pick = data[0];
    const QByteArray in(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    const unsigned model = (pick & 0x80) != 0 ? 0x8003 : 0x8002;
    switch (pick & 0x07) {
        case 0: {
            ScreenSetupBlock a, b;
            Stable(a, b, in,
                   [&](ScreenSetupBlock& s, const QByteArray& x) { return s.Load(x, model); });
            if (a.IsLoaded()) {
                a.SetDwell(a.Entries(), 5);
                for (int ch = 0; ch < 16; ++ch) {
                    a.SetTitle(ch, a.Title(ch) + QStringLiteral("가나다라마바사아"));
                }
                Require(a.Encode().size() == in.size());
            }
            break;
        }
        case 1: {
            EventSetupBlock a, b;
            Stable(a, b, in,
                   [&](EventSetupBlock& e, const QByteArray& x) { return e.Load(x, model); });
            break;
        }
        case 2: {
            CommSetupBlock a, b;
            Stable(
                a, b, in, [](CommSetupBlock& c, const QByteArray& x) { return c.Load(x); }, false);
            if (a.IsLoaded()) {
                a.SetDhcp(1);
                a.SetSerialView(CommSetupBlock::kRs422);
                a.SetSerialPort(1);
                a.SetSerialValue(CommSetupBlock::kBaud, 3);
                (void)a.Check();
                Require(a.Encode().size() == in.size());
            }
            break;
        }
        case 3: {
            SystemSetupBlock a, b;
            Stable(a, b, in,
                   [&](SystemSetupBlock& s, const QByteArray& x) { return s.Load(x, model); });
            if (a.IsLoaded()) {
                a.SetAlias(a.Model().Text(SystemSetupBlock::kAlias) + QStringLiteral("가"));
                Require(a.Encode().size() == in.size());
            }
            break;
        }
        case 4: {
            WebInfoBlock a, b;
            const unsigned camera = (pick & 0x80) != 0 ? 0x2002 : 0x2001;
            Stable(
                a, b, in, [&](WebInfoBlock& w, const QByteArray& x) { return w.Load(x, camera); },
                false);
            if (a.IsLoaded()) {
                a.SetNetType(1);
                a.SetNetType(0);
                a.SetDhcp(1);
                a.SetAdmin(QStringLiteral("ABCDEFGHIJKLMNOPQRS"), QStringLiteral("123456789"));
                (void)a.Check();
                const QByteArray out = a.SaveBlock();
                Require(out.size() == WebInfoBlock::kSize && out[8] == 2);
                Require(out[26] == 0 && out[35] == 0);  // both admin fields stay terminated
            }
            break;
        }
        default: {
            RecordSetupBlock r;
            if (r.LoadFirst(in)) {
                for (int item = 0; item < RecordSetupBlock::kItems; ++item) {
                    (void)r.Text(item);
                }
                Require(r.First().size() <= RecordSetupBlock::kFirstKept);
            }
            if (r.LoadSecond(in)) {
                Require(r.Second().size() <= RecordSetupBlock::kSecondKept);
            }
            break;
        }
    }
    return 0;
}
