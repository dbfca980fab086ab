/*
 * Serves four mixer lines from three elements of ALSA's simple mixer, looked up once in Open and
 * kept in Handle. Each query or change goes through Find, checks that the line has the control in
 * question, and then calls the capture or playback variant of the ALSA function as the line's flag
 * says. VolumeSteps and HasMute double as the gates for the volume and mute calls. The elements
 * belong to the open mixer, so the Line pointers are good only as long as Handle lives.
 */
#include "platform/audio/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace platform {

namespace {

constexpr std::uint32_t kFullScale = 65535;

}  // namespace

// Adding half the divisor rounds to nearest. On a range of 0 to 87, 32768 becomes (32768 * 87 +
// 32767) / 65535 = 44; AlsaToMixerValue turns 44 into 33144, which maps to 44 again, so a value
// read and written back does not drift.
long MixerValueToAlsa(std::uint32_t value, long min, long max) {
    if (max <= min) {
        return min;
    }
    const auto span = static_cast<std::uint64_t>(max - min);
    // Values above 65535 count as full scale. The product is formed in 64 bits because a wide
    // range would overflow 32.
    const std::uint64_t v = std::min(value, kFullScale);
    return min + static_cast<long>((v * span + kFullScale / 2) / kFullScale);
}

std::uint32_t AlsaToMixerValue(long volume, long min, long max) {
    // An empty range has no position to report, and would make the division below one by zero.
    if (max <= min) {
        return 0;
    }
    const auto span = static_cast<std::uint64_t>(max - min);
    // Clamping comes first, since a volume below min would give a negative difference and a huge
    // unsigned number.
    const auto v = static_cast<std::uint64_t>(std::clamp(volume, min, max) - min);
    return static_cast<std::uint32_t>((v * kFullScale + span / 2) / span);
}

// One mixer line as seen by the caller; a null elem marks a line this machine lacks.
struct AlsaMixer::Line {
    snd_mixer_elem_t* elem = nullptr;
    const char* name = "";
    bool capture = false;  // the element's capture side, else its playback side
    bool controls = true;  // the wave-in line shows no controls of its own
};

struct AlsaMixer::Handle {
    snd_mixer_t* mixer = nullptr;
    // Indexed by the numeric value of MixerLine, without a bounds check, so a value added to that
    // enum needs room here.
    std::array<Line, 4> lines{};
    ~Handle() {
        if (mixer != nullptr) {
            snd_mixer_close(mixer);
        }
    }
};

namespace {

// Finds the first element (index 0) of that name, or null. The id serves only the search and can
// be freed at once; the element stays the mixer's.
snd_mixer_elem_t* FindElement(snd_mixer_t* mixer, const char* name) {
    snd_mixer_selem_id_t* id = nullptr;
    if (snd_mixer_selem_id_malloc(&id) != 0) {
        return nullptr;
    }
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name);
    snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer, id);
    snd_mixer_selem_id_free(id);
    return elem;
}

bool HasVolume(const snd_mixer_elem_t* e, bool capture) {
    auto* elem = const_cast<snd_mixer_elem_t*>(e);
    return capture ? snd_mixer_selem_has_capture_volume(elem) != 0
                   : snd_mixer_selem_has_playback_volume(elem) != 0;
}

bool HasSwitch(const snd_mixer_elem_t* e, bool capture) {
    auto* elem = const_cast<snd_mixer_elem_t*>(e);
    return capture ? snd_mixer_selem_has_capture_switch(elem) != 0
                   : snd_mixer_selem_has_playback_switch(elem) != 0;
}

// A range with a single value counts as none, which also keeps the divisor in AlsaToMixerValue
// above zero.
bool Range(snd_mixer_elem_t* elem, bool capture, long* min, long* max) {
    const int r = capture ? snd_mixer_selem_get_capture_volume_range(elem, min, max)
                          : snd_mixer_selem_get_playback_volume_range(elem, min, max);
    return r == 0 && *max > *min;
}

bool HasChannel(snd_mixer_elem_t* elem, bool capture, snd_mixer_selem_channel_id_t ch) {
    return capture ? snd_mixer_selem_has_capture_channel(elem, ch) != 0
                   : snd_mixer_selem_has_playback_channel(elem, ch) != 0;
}

}  // namespace

std::unique_ptr<AlsaMixer> AlsaMixer::Open() {
    int card = -1;
    // Starting from -1 asks for the first card; card stays -1 when there is none.
    if (snd_card_next(&card) != 0 || card < 0) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    if (snd_mixer_open(&handle->mixer, 0) != 0) {
        // Keeps the destructor of Handle from closing a mixer that did not open. From here on,
        // each early return closes it through that destructor.
        handle->mixer = nullptr;
        return nullptr;
    }
    // The order matters: elements come into being only when load runs on an attached device with
    // the simple element class registered.
    if (snd_mixer_attach(handle->mixer, "default") != 0 ||
        snd_mixer_selem_register(handle->mixer, nullptr, nullptr) != 0 ||
        snd_mixer_load(handle->mixer) != 0) {
        return nullptr;
    }
    // Any of these may be null. Open still succeeds, and Find reports the lines concerned as
    // absent.
    snd_mixer_elem_t* master = FindElement(handle->mixer, "Master");
    snd_mixer_elem_t* capture = FindElement(handle->mixer, "Capture");
    snd_mixer_elem_t* mic = FindElement(handle->mixer, "Mic");
    handle->lines[static_cast<std::size_t>(MixerLine::Speakers)] = {master, "Master", false, true};
    // Shares the Capture element with the microphone line. Its controls flag is false, so the line
    // exists and has a name, but volume and mute are reachable only through the microphone.
    handle->lines[static_cast<std::size_t>(MixerLine::WaveIn)] = {capture, "Capture", true, false};
    handle->lines[static_cast<std::size_t>(MixerLine::Microphone)] = {capture, "Capture", true,
                                                                      true};
    handle->lines[static_cast<std::size_t>(MixerLine::MicrophoneMonitor)] = {mic, "Mic", false,
                                                                             true};
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<AlsaMixer>(new AlsaMixer(std::move(handle)));
}

AlsaMixer::AlsaMixer(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

AlsaMixer::~AlsaMixer() = default;

const AlsaMixer::Line* AlsaMixer::Find(MixerLine line) const {
    const Line& l = m_handle->lines[static_cast<std::size_t>(line)];
    return l.elem != nullptr ? &l : nullptr;
}

bool AlsaMixer::HasLine(MixerLine line) const {
    return Find(line) != nullptr;
}

std::string AlsaMixer::LineName(MixerLine line) const {
    const Line* l = Find(line);
    return l != nullptr ? l->name : std::string();
}

std::uint32_t AlsaMixer::VolumeSteps(MixerLine line) const {
    const Line* l = Find(line);
    long min = 0;
    long max = 0;
    if (l == nullptr || !l->controls || !HasVolume(l->elem, l->capture) ||
        !Range(l->elem, l->capture, &min, &max)) {
        return 0;
    }
    // As many steps as the element has values.
    return static_cast<std::uint32_t>(std::min<long>(max - min + 1, 0x10000));
}

bool AlsaMixer::HasMute(MixerLine line) const {
    const Line* l = Find(line);
    return l != nullptr && l->controls && HasSwitch(l->elem, l->capture);
}

bool AlsaMixer::GetVolume(MixerLine line, std::vector<std::uint32_t>* items) {
    const Line* l = Find(line);
    long min = 0;
    long max = 0;
    if (l == nullptr || items == nullptr || VolumeSteps(line) == 0 ||
        !Range(l->elem, l->capture, &min, &max)) {
        return false;
    }
    // The list is left alone when the checks above fail, but may be partly filled when a channel
    // cannot be read.
    items->clear();
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto ch = static_cast<snd_mixer_selem_channel_id_t>(c);
        long v = 0;
        if (!HasChannel(l->elem, l->capture, ch)) {
            // Absent channels take no place in the list, so an index into items is a count of the
            // channels present, not an ALSA channel id.
            continue;
        }
        const int r = l->capture ? snd_mixer_selem_get_capture_volume(l->elem, ch, &v)
                                 : snd_mixer_selem_get_playback_volume(l->elem, ch, &v);
        if (r != 0) {
            return false;
        }
        items->push_back(AlsaToMixerValue(v, min, max));
    }
    return !items->empty();
}

bool AlsaMixer::SetVolume(MixerLine line, std::uint32_t value) {
    const Line* l = Find(line);
    long min = 0;
    long max = 0;
    if (l == nullptr || VolumeSteps(line) == 0 || !Range(l->elem, l->capture, &min, &max)) {
        return false;
    }
    const long v = MixerValueToAlsa(value, min, max);
    // Sets all channels to the same value, so differing left and right levels are evened out.
    return (l->capture ? snd_mixer_selem_set_capture_volume_all(l->elem, v)
                       : snd_mixer_selem_set_playback_volume_all(l->elem, v)) == 0;
}

bool AlsaMixer::GetMute(MixerLine line, std::vector<std::uint32_t>* items) {
    const Line* l = Find(line);
    if (l == nullptr || items == nullptr || !HasMute(line)) {
        return false;
    }
    items->clear();
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto ch = static_cast<snd_mixer_selem_channel_id_t>(c);
        int on = 0;
        if (!HasChannel(l->elem, l->capture, ch)) {
            continue;
        }
        const int r = l->capture ? snd_mixer_selem_get_capture_switch(l->elem, ch, &on)
                                 : snd_mixer_selem_get_playback_switch(l->elem, ch, &on);
        if (r != 0) {
            return false;
        }
        // The ALSA switch is 1 when sound passes, the reverse of a mute: on = 0 is stored as 1.
        items->push_back(on != 0 ? 0 : 1);
    }
    // Unlike GetVolume, succeeds even when no channel was found and the list is empty.
    return true;
}

bool AlsaMixer::SetMute(MixerLine line, std::uint32_t value) {
    const Line* l = Find(line);
    if (l == nullptr || !HasMute(line)) {
        return false;
    }
    // Any nonzero value mutes, and all channels are switched together.
    const int on = value != 0 ? 0 : 1;
    return (l->capture ? snd_mixer_selem_set_capture_switch_all(l->elem, on)
                       : snd_mixer_selem_set_playback_switch_all(l->elem, on)) == 0;
}

}  // namespace platform
