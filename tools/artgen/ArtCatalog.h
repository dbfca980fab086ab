// Every numbered bitmap the suite's controls and programs load, with the size
// the code reads from it and what it shows. The art generator draws from this
// list and the tests check the checked-in pictures against it.
#pragma once

#include <cstdint>

namespace artgen {

// Each look of a picture has its own row and id in kArt. The id of one look cannot be worked out
// from another: Stop is 297, 298 and 490, while Split3 has its disabled picture, 253, before the
// normal 254.
enum class Look : std::uint8_t {
    // Also used for pictures that have one state and are no buttons, such as the clock's face or
    // the tree icons.
    Normal,    // a button at rest
    // Also used where nothing is pressed: the filled part of a slider, the current server tab and
    // a relay under the mouse.
    Pressed,   // pressed, selected, or a state that is on
    // Not present for every button. Split1 and the 59 x 51 tools have no such row, so code must
    // not expect one.
    Disabled,  // greyed
    // No glyph has both this and Pressed; the channel key, the two PTZ mode keys and the speeds
    // use Lit for their active state.
    Lit,       // a highlighted key (blinking channel, current PTZ mode or speed)
};

// A glyph does not identify a picture, even together with a look: Pause with Pressed stands at
// 489, 530, 470 and 296. Its size also varies by row, as Play is wanted at 32 x 32 and at 34 x 33,
// so a drawing has to adapt to the row's size.
enum class Glyph : std::uint8_t {
    // The value 0, which a zero-initialised ArtItem gets; no row of kArt uses it.
    None,
    // main window tools
    Manager,
    // The tool button 277 / 278; the icons in the backup list are BackupIcons.
    Backup,
    Search,
    Connect,
    Lock,
    Settings,
    // Its ids 430 / 431 lie apart from the other tools, which fill 277 to 284 and 287 to 292, so
    // the tools cannot be treated as one run of ids.
    Log,
    Exit,
    // Shown while talk is off (477 / 479). The pressed picture is two ids on, not one, because the
    // ids of Mic and MicOff alternate.
    Mic,
    // Shown while talk is on (478 / 480), so the name tells what the drawing is, not the state of
    // talk.
    MicOff,
    // Same scheme as Mic: 473 / 475 belong to the speaker being off.
    Speaker,
    // The on look, 474 / 476, drawn while the speaker is on.
    SpeakerOff,
    // The ids run backwards here: 482 is the normal picture and 481 the pressed one.
    Disk,
    PagePrev,
    PageNext,
    // Has no disabled picture, unlike the other three splits.
    Split1,
    // The disabled picture is 537, far from 251 / 252.
    Split2,
    Split3,
    // The three looks are adjacent, but with the disabled one first: 244, then 245 normal and 246
    // pressed.
    Split4,
    FullScreen,
    Sequence,
    // Two full sets of the same size, 271 / 272 / 270 for the tab and 471 / 472 / 510 for the
    // channel panel; just the id tells them apart.
    Record,
    // The tab's key, 264 / 265, has no disabled look; the playback key, 301 / 302, has one at 493.
    Play,
    // Serves four places. The row 489 stands alone with its pressed look beside the tab's play
    // key, and the other three sets each have all three looks.
    Pause,
    Stop,
    StepBack,
    StepForward,
    // A playback key of its own, 293 / 294 / 494, separate from Play at 301 / 302 / 493.
    PlayBack,
    // In the main window's set the pressed id comes first (521, normal 522); in the channel
    // panel's set it comes second (249 normal, 250).
    DoubleSize,
    // The same reversal as for DoubleSize: 527 is pressed and 528 normal on the main window, 260
    // normal and 261 pressed on the panel.
    Snapshot,
    // Main window 525 normal and 524 pressed, panel 268 and 269; swapping the two sets' order
    // would show a resting button as pressed.
    Print,
    // Main window 519 normal and 518 pressed, panel 467 and 468.
    Invert,
    Info,
    // The disabled id, 514, comes just before the normal 515.
    KeyFrame,
    Ptz,
    // One set, 508 / 509 / 511, serves both the channel panel's button and the menu key among the
    // camera menu keys, so a change shows in both places.
    CameraMenu,
    Enter,
    Escape,
    // At 22 x 23 the smallest of the pressable keys that belong to the PTZ and camera menu panels,
    // apart from the speed keys.
    Close,
    // PTZ keys
    Up,
    Down,
    // Upright at 27 x 41, while Up and Down lie flat at 40 x 28.
    Left,
    Right,
    // The four diagonals have four different sizes, this one 36 x 37, so one picture cannot be
    // mirrored into the others without resizing.
    UpLeft,
    // 37 x 37, one pixel wider than UpLeft.
    UpRight,
    // 36 x 36, one pixel lower than UpLeft.
    DownLeft,
    // 37 x 36, so its width follows UpRight and its height DownLeft.
    DownRight,
    // The pair is neither adjacent nor in order: 381 is normal and 376 pressed.
    ZoomIn,
    // 27 x 41, the size of Left and Right.
    ZoomOut,
    // 40 x 28, the size of Up and Down.
    FocusNear,
    FocusFar,
    // The active mode is shown by Lit, 384; there is no pressed picture.
    PanTiltMode,
    // The lit picture has the lower id, 382 against 385, the reverse of PanTiltMode.
    ZoomFocusMode,
    // The ids follow from arg: 364 + 2 * (arg - 1), plus 1 when lit, so speed 3 is 368 / 369.
    // Disabled pictures exist for speeds 5 and 6 alone, at 377 and 378.
    PtzSpeed,
    // control bar
    Channel,
    // A single row, 339, with the pressed look.
    ChannelAll,
    // Relay n has 432 + 2 * (n - 1) and the id after it, so relay 3 is 436 / 437.
    Relay,
    // arg is the factor, not a position: 1, 2, 4, 8 for 420 to 423. The pressed picture is five
    // ids on, so x4 goes from 422 to 427.
    PlaySpeed,
    // The 32 pictures fill 388 to 419 without a gap but in no order by channel: channel 1 is 392 /
    // 388 and channel 2 is 393 / 398. They have to be looked up, not computed.
    Caption,
    // manager
    MoveUp,
    // The pressed id is three on, 171 to 174, because the normal pictures of the dialog's three
    // buttons come first.
    MoveDown,
    // Follows the same step of three, 172 to 175, but is 38 x 44 where the move buttons are 52 x
    // 32.
    Remove,
    // surfaces
    Tab,
    // Shared by the disk gauge, the microphone and the speaker, as 461, 462 and 465.
    SliderTrack,
    // Its arg sets the disk gauge's fill, 460 with 1, apart from the two volume fills with 0. It
    // has to match its track's 106 x 12 to lie over it.
    SliderFill,
    // The thumb's top-left pixel sets the transparent colour, so a shape drawn into that corner
    // would make its own colour vanish elsewhere.
    SliderThumb,
    ClockFace,
    // Has the same 189 x 261 as MenuFace, since both faces fill the same place; a new size has to
    // go into both rows.
    PtzFace,
    MenuFace,
    // A strip of arg icons side by side: 7 * 19 = 133 wide. Black is the mask, so pure black
    // inside an icon would turn into a hole.
    TreeIcons,
    // The same kind of strip with two icons, 2 * 19 = 38 wide.
    BackupIcons,
};

// The rows of kArt fill these fields by position. id, width and height share one type, so swapping
// two of them here would still compile and silently change the meaning of all rows.
struct ArtItem {
    // Needs 16 bits, as the ids go up to 537. kArt is grouped by use and not sorted by id, so a
    // binary search on it would miss entries.
    std::uint16_t id;
    // For an icon strip this is the whole strip, not one icon.
    std::uint16_t width;
    std::uint16_t height;
    Look look;
    Glyph glyph;
    // Not shown as a number everywhere: the icon strips keep their icon count here, 7 or 2, and
    // the disk gauge's fill is marked with 1.
    std::uint8_t arg;  // a number shown on the glyph (speed, relay, channel), 0 for none
};

// clang-format off
inline constexpr ArtItem kArt[] = {
    // Main window tool buttons, 59 x 51: normal / selected.
    {287, 59, 51, Look::Normal, Glyph::Manager, 0},   {288, 59, 51, Look::Pressed, Glyph::Manager, 0},
    {277, 59, 51, Look::Normal, Glyph::Backup, 0},    {278, 59, 51, Look::Pressed, Glyph::Backup, 0},
    {291, 59, 51, Look::Normal, Glyph::Search, 0},    {292, 59, 51, Look::Pressed, Glyph::Search, 0},
    {281, 59, 51, Look::Normal, Glyph::Connect, 0},   {282, 59, 51, Look::Pressed, Glyph::Connect, 0},
    {283, 59, 51, Look::Normal, Glyph::Lock, 0},      {284, 59, 51, Look::Pressed, Glyph::Lock, 0},
    {279, 59, 51, Look::Normal, Glyph::Settings, 0},  {280, 59, 51, Look::Pressed, Glyph::Settings, 0},
    {430, 59, 51, Look::Normal, Glyph::Log, 0},       {431, 59, 51, Look::Pressed, Glyph::Log, 0},
    {289, 59, 51, Look::Normal, Glyph::Exit, 0},      {290, 59, 51, Look::Pressed, Glyph::Exit, 0},
    // Talk and speaker, 30 x 27: off look 477/479 and 473/475, on look 478/480 and 474/476.
    {477, 30, 27, Look::Normal, Glyph::Mic, 0},       {479, 30, 27, Look::Pressed, Glyph::Mic, 0},
    {478, 30, 27, Look::Normal, Glyph::MicOff, 0},    {480, 30, 27, Look::Pressed, Glyph::MicOff, 0},
    {473, 30, 27, Look::Normal, Glyph::Speaker, 0},   {475, 30, 27, Look::Pressed, Glyph::Speaker, 0},
    {474, 30, 27, Look::Normal, Glyph::SpeakerOff, 0}, {476, 30, 27, Look::Pressed, Glyph::SpeakerOff, 0},
    // Disk information, 25 x 20.
    {482, 25, 20, Look::Normal, Glyph::Disk, 0},      {481, 25, 20, Look::Pressed, Glyph::Disk, 0},
    // Page, split, full screen, sequencing, tab record and play, 32 x 32.
    {266, 32, 32, Look::Normal, Glyph::PagePrev, 0},  {267, 32, 32, Look::Pressed, Glyph::PagePrev, 0},
    {262, 32, 32, Look::Normal, Glyph::PageNext, 0},  {263, 32, 32, Look::Pressed, Glyph::PageNext, 0},
    {247, 32, 32, Look::Normal, Glyph::Split1, 0},    {248, 32, 32, Look::Pressed, Glyph::Split1, 0},
    {251, 32, 32, Look::Normal, Glyph::Split2, 0},    {252, 32, 32, Look::Pressed, Glyph::Split2, 0},
    {537, 32, 32, Look::Disabled, Glyph::Split2, 0},
    {254, 32, 32, Look::Normal, Glyph::Split3, 0},    {255, 32, 32, Look::Pressed, Glyph::Split3, 0},
    {253, 32, 32, Look::Disabled, Glyph::Split3, 0},
    {245, 32, 32, Look::Normal, Glyph::Split4, 0},    {246, 32, 32, Look::Pressed, Glyph::Split4, 0},
    {244, 32, 32, Look::Disabled, Glyph::Split4, 0},
    {258, 32, 32, Look::Normal, Glyph::FullScreen, 0}, {259, 32, 32, Look::Pressed, Glyph::FullScreen, 0},
    {273, 32, 32, Look::Normal, Glyph::Sequence, 0},  {274, 32, 32, Look::Pressed, Glyph::Sequence, 0},
    {271, 32, 32, Look::Normal, Glyph::Record, 0},    {272, 32, 32, Look::Pressed, Glyph::Record, 0},
    {270, 32, 32, Look::Disabled, Glyph::Record, 0},
    {264, 32, 32, Look::Normal, Glyph::Play, 0},      {265, 32, 32, Look::Pressed, Glyph::Play, 0},
    {489, 32, 32, Look::Pressed, Glyph::Pause, 0},
    // Selected-channel actions on the main window, 32 x 32.
    {533, 32, 32, Look::Normal, Glyph::Pause, 0},     {530, 32, 32, Look::Pressed, Glyph::Pause, 0},
    {534, 32, 32, Look::Disabled, Glyph::Pause, 0},
    {522, 32, 32, Look::Normal, Glyph::DoubleSize, 0}, {521, 32, 32, Look::Pressed, Glyph::DoubleSize, 0},
    {523, 32, 32, Look::Disabled, Glyph::DoubleSize, 0},
    {528, 32, 32, Look::Normal, Glyph::Snapshot, 0},  {527, 32, 32, Look::Pressed, Glyph::Snapshot, 0},
    {529, 32, 32, Look::Disabled, Glyph::Snapshot, 0},
    {525, 32, 32, Look::Normal, Glyph::Print, 0},     {524, 32, 32, Look::Pressed, Glyph::Print, 0},
    {526, 32, 32, Look::Disabled, Glyph::Print, 0},
    {519, 32, 32, Look::Normal, Glyph::Invert, 0},    {518, 32, 32, Look::Pressed, Glyph::Invert, 0},
    {520, 32, 32, Look::Disabled, Glyph::Invert, 0},
    // Channel panel buttons, 32 x 32: normal / pressed or on / disabled.
    {256, 32, 32, Look::Normal, Glyph::Info, 0},      {257, 32, 32, Look::Pressed, Glyph::Info, 0},
    {485, 32, 32, Look::Disabled, Glyph::Info, 0},
    {515, 32, 32, Look::Normal, Glyph::KeyFrame, 0},  {516, 32, 32, Look::Pressed, Glyph::KeyFrame, 0},
    {514, 32, 32, Look::Disabled, Glyph::KeyFrame, 0},
    {471, 32, 32, Look::Normal, Glyph::Record, 0},    {472, 32, 32, Look::Pressed, Glyph::Record, 0},
    {510, 32, 32, Look::Disabled, Glyph::Record, 0},
    {506, 32, 32, Look::Normal, Glyph::Ptz, 0},       {507, 32, 32, Look::Pressed, Glyph::Ptz, 0},
    {513, 32, 32, Look::Disabled, Glyph::Ptz, 0},
    {508, 32, 32, Look::Normal, Glyph::CameraMenu, 0}, {509, 32, 32, Look::Pressed, Glyph::CameraMenu, 0},
    {511, 32, 32, Look::Disabled, Glyph::CameraMenu, 0},
    {469, 32, 32, Look::Normal, Glyph::Pause, 0},     {470, 32, 32, Look::Pressed, Glyph::Pause, 0},
    {512, 32, 32, Look::Disabled, Glyph::Pause, 0},
    {249, 32, 32, Look::Normal, Glyph::DoubleSize, 0}, {250, 32, 32, Look::Pressed, Glyph::DoubleSize, 0},
    {487, 32, 32, Look::Disabled, Glyph::DoubleSize, 0},
    {260, 32, 32, Look::Normal, Glyph::Snapshot, 0},  {261, 32, 32, Look::Pressed, Glyph::Snapshot, 0},
    {486, 32, 32, Look::Disabled, Glyph::Snapshot, 0},
    {268, 32, 32, Look::Normal, Glyph::Print, 0},     {269, 32, 32, Look::Pressed, Glyph::Print, 0},
    {484, 32, 32, Look::Disabled, Glyph::Print, 0},
    {467, 32, 32, Look::Normal, Glyph::Invert, 0},    {468, 32, 32, Look::Pressed, Glyph::Invert, 0},
    {483, 32, 32, Look::Disabled, Glyph::Invert, 0},
    // Camera menu keys, 32 x 32 (the menu key is 508 / 509 above).
    {502, 32, 32, Look::Normal, Glyph::Enter, 0},     {503, 32, 32, Look::Pressed, Glyph::Enter, 0},
    {504, 32, 32, Look::Normal, Glyph::Escape, 0},    {505, 32, 32, Look::Pressed, Glyph::Escape, 0},
    // Server tabs, 119 x 37 (the fifth tab is 120 wide): normal / current.
    {327, 119, 37, Look::Normal, Glyph::Tab, 1},      {328, 119, 37, Look::Pressed, Glyph::Tab, 1},
    {329, 119, 37, Look::Normal, Glyph::Tab, 2},      {330, 119, 37, Look::Pressed, Glyph::Tab, 2},
    {331, 119, 37, Look::Normal, Glyph::Tab, 3},      {332, 119, 37, Look::Pressed, Glyph::Tab, 3},
    {333, 119, 37, Look::Normal, Glyph::Tab, 4},      {334, 119, 37, Look::Pressed, Glyph::Tab, 4},
    {335, 120, 37, Look::Normal, Glyph::Tab, 5},      {336, 120, 37, Look::Pressed, Glyph::Tab, 5},
    // Sliders, 106 x 12: disk gauge 461 with its used part 460, microphone 462 / 463 with the
    // thumb 464 (its top-left pixel is the transparent colour), speaker 465 / 466.
    {461, 106, 12, Look::Normal, Glyph::SliderTrack, 0}, {460, 106, 12, Look::Pressed, Glyph::SliderFill, 1},
    {462, 106, 12, Look::Normal, Glyph::SliderTrack, 0}, {463, 106, 12, Look::Pressed, Glyph::SliderFill, 0},
    {465, 106, 12, Look::Normal, Glyph::SliderTrack, 0}, {466, 106, 12, Look::Pressed, Glyph::SliderFill, 0},
    {464, 9, 12, Look::Normal, Glyph::SliderThumb, 0},
    // The clock's face, 190 x 27.
    {337, 190, 27, Look::Normal, Glyph::ClockFace, 0},
    // Control bar: channel keys 20 x 20 (341 normal and pressed, 343 disabled, 340 lit while
    // blinking, 339 all channels).
    {341, 20, 20, Look::Normal, Glyph::Channel, 0},   {343, 20, 20, Look::Disabled, Glyph::Channel, 0},
    {340, 20, 20, Look::Lit, Glyph::Channel, 0},      {339, 20, 20, Look::Pressed, Glyph::ChannelAll, 0},
    // Channel captions 13 x 11, channel 1 to 16: enabled / disabled.
    {392, 13, 11, Look::Normal, Glyph::Caption, 1},   {388, 13, 11, Look::Disabled, Glyph::Caption, 1},
    {393, 13, 11, Look::Normal, Glyph::Caption, 2},   {398, 13, 11, Look::Disabled, Glyph::Caption, 2},
    {413, 13, 11, Look::Normal, Glyph::Caption, 3},   {403, 13, 11, Look::Disabled, Glyph::Caption, 3},
    {412, 13, 11, Look::Normal, Glyph::Caption, 4},   {417, 13, 11, Look::Disabled, Glyph::Caption, 4},
    {409, 13, 11, Look::Normal, Glyph::Caption, 5},   {418, 13, 11, Look::Disabled, Glyph::Caption, 5},
    {407, 13, 11, Look::Normal, Glyph::Caption, 6},   {419, 13, 11, Look::Disabled, Glyph::Caption, 6},
    {406, 13, 11, Look::Normal, Glyph::Caption, 7},   {416, 13, 11, Look::Disabled, Glyph::Caption, 7},
    {401, 13, 11, Look::Normal, Glyph::Caption, 8},   {397, 13, 11, Look::Disabled, Glyph::Caption, 8},
    {389, 13, 11, Look::Normal, Glyph::Caption, 9},   {402, 13, 11, Look::Disabled, Glyph::Caption, 9},
    {415, 13, 11, Look::Normal, Glyph::Caption, 10},  {395, 13, 11, Look::Disabled, Glyph::Caption, 10},
    {396, 13, 11, Look::Normal, Glyph::Caption, 11},  {391, 13, 11, Look::Disabled, Glyph::Caption, 11},
    {408, 13, 11, Look::Normal, Glyph::Caption, 12},  {400, 13, 11, Look::Disabled, Glyph::Caption, 12},
    {390, 13, 11, Look::Normal, Glyph::Caption, 13},  {399, 13, 11, Look::Disabled, Glyph::Caption, 13},
    {411, 13, 11, Look::Normal, Glyph::Caption, 14},  {404, 13, 11, Look::Disabled, Glyph::Caption, 14},
    {414, 13, 11, Look::Normal, Glyph::Caption, 15},  {405, 13, 11, Look::Disabled, Glyph::Caption, 15},
    {410, 13, 11, Look::Normal, Glyph::Caption, 16},  {394, 13, 11, Look::Disabled, Glyph::Caption, 16},
    // Relays 35 x 35: normal and pressed / roll-over.
    {432, 35, 35, Look::Normal, Glyph::Relay, 1},     {433, 35, 35, Look::Pressed, Glyph::Relay, 1},
    {434, 35, 35, Look::Normal, Glyph::Relay, 2},     {435, 35, 35, Look::Pressed, Glyph::Relay, 2},
    {436, 35, 35, Look::Normal, Glyph::Relay, 3},     {437, 35, 35, Look::Pressed, Glyph::Relay, 3},
    {438, 35, 35, Look::Normal, Glyph::Relay, 4},     {439, 35, 35, Look::Pressed, Glyph::Relay, 4},
    // Playback speeds 28 x 28: x1, x2, x4, x8.
    {420, 28, 28, Look::Normal, Glyph::PlaySpeed, 1}, {425, 28, 28, Look::Pressed, Glyph::PlaySpeed, 1},
    {421, 28, 28, Look::Normal, Glyph::PlaySpeed, 2}, {426, 28, 28, Look::Pressed, Glyph::PlaySpeed, 2},
    {422, 28, 28, Look::Normal, Glyph::PlaySpeed, 4}, {427, 28, 28, Look::Pressed, Glyph::PlaySpeed, 4},
    {423, 28, 28, Look::Normal, Glyph::PlaySpeed, 8}, {428, 28, 28, Look::Pressed, Glyph::PlaySpeed, 8},
    // Playback keys 34 x 33: normal / pressed / disabled.
    {297, 34, 33, Look::Normal, Glyph::Stop, 0},      {298, 34, 33, Look::Pressed, Glyph::Stop, 0},
    {490, 34, 33, Look::Disabled, Glyph::Stop, 0},
    {303, 34, 33, Look::Normal, Glyph::StepBack, 0},  {304, 34, 33, Look::Pressed, Glyph::StepBack, 0},
    {495, 34, 33, Look::Disabled, Glyph::StepBack, 0},
    {293, 34, 33, Look::Normal, Glyph::PlayBack, 0},  {294, 34, 33, Look::Pressed, Glyph::PlayBack, 0},
    {494, 34, 33, Look::Disabled, Glyph::PlayBack, 0},
    {301, 34, 33, Look::Normal, Glyph::Play, 0},      {302, 34, 33, Look::Pressed, Glyph::Play, 0},
    {493, 34, 33, Look::Disabled, Glyph::Play, 0},
    {299, 34, 33, Look::Normal, Glyph::StepForward, 0}, {300, 34, 33, Look::Pressed, Glyph::StepForward, 0},
    {491, 34, 33, Look::Disabled, Glyph::StepForward, 0},
    {295, 34, 33, Look::Normal, Glyph::Pause, 0},     {296, 34, 33, Look::Pressed, Glyph::Pause, 0},
    {492, 34, 33, Look::Disabled, Glyph::Pause, 0},
    // PTZ panel and camera menu keys at their given sizes.
    {500, 22, 23, Look::Normal, Glyph::Close, 0},     {501, 22, 23, Look::Pressed, Glyph::Close, 0},
    {383, 30, 22, Look::Normal, Glyph::PanTiltMode, 0}, {384, 30, 22, Look::Lit, Glyph::PanTiltMode, 0},
    {385, 30, 22, Look::Normal, Glyph::ZoomFocusMode, 0}, {382, 30, 22, Look::Lit, Glyph::ZoomFocusMode, 0},
    {362, 40, 28, Look::Normal, Glyph::Up, 0},        {363, 40, 28, Look::Pressed, Glyph::Up, 0},
    {348, 40, 28, Look::Normal, Glyph::Down, 0},      {349, 40, 28, Look::Pressed, Glyph::Down, 0},
    {350, 27, 41, Look::Normal, Glyph::Left, 0},      {351, 27, 41, Look::Pressed, Glyph::Left, 0},
    {356, 27, 41, Look::Normal, Glyph::Right, 0},     {357, 27, 41, Look::Pressed, Glyph::Right, 0},
    {354, 36, 37, Look::Normal, Glyph::UpLeft, 0},    {355, 36, 37, Look::Pressed, Glyph::UpLeft, 0},
    {360, 37, 37, Look::Normal, Glyph::UpRight, 0},   {361, 37, 37, Look::Pressed, Glyph::UpRight, 0},
    {352, 36, 36, Look::Normal, Glyph::DownLeft, 0},  {353, 36, 36, Look::Pressed, Glyph::DownLeft, 0},
    {358, 37, 36, Look::Normal, Glyph::DownRight, 0}, {359, 37, 36, Look::Pressed, Glyph::DownRight, 0},
    {381, 27, 41, Look::Normal, Glyph::ZoomIn, 0},    {376, 27, 41, Look::Pressed, Glyph::ZoomIn, 0},
    {379, 27, 41, Look::Normal, Glyph::ZoomOut, 0},   {380, 27, 41, Look::Pressed, Glyph::ZoomOut, 0},
    {346, 40, 28, Look::Normal, Glyph::FocusNear, 0}, {347, 40, 28, Look::Pressed, Glyph::FocusNear, 0},
    {344, 40, 28, Look::Normal, Glyph::FocusFar, 0},  {345, 40, 28, Look::Pressed, Glyph::FocusFar, 0},
    {364, 18, 22, Look::Normal, Glyph::PtzSpeed, 1},  {365, 18, 22, Look::Lit, Glyph::PtzSpeed, 1},
    {366, 18, 22, Look::Normal, Glyph::PtzSpeed, 2},  {367, 18, 22, Look::Lit, Glyph::PtzSpeed, 2},
    {368, 18, 22, Look::Normal, Glyph::PtzSpeed, 3},  {369, 18, 22, Look::Lit, Glyph::PtzSpeed, 3},
    {370, 18, 22, Look::Normal, Glyph::PtzSpeed, 4},  {371, 18, 22, Look::Lit, Glyph::PtzSpeed, 4},
    {372, 18, 22, Look::Normal, Glyph::PtzSpeed, 5},  {373, 18, 22, Look::Lit, Glyph::PtzSpeed, 5},
    {377, 18, 22, Look::Disabled, Glyph::PtzSpeed, 5},
    {374, 18, 22, Look::Normal, Glyph::PtzSpeed, 6},  {375, 18, 22, Look::Lit, Glyph::PtzSpeed, 6},
    {378, 18, 22, Look::Disabled, Glyph::PtzSpeed, 6},
    // The PTZ panel's and the camera menu's faces, the panel's 189 x 261 place.
    {158, 189, 261, Look::Normal, Glyph::PtzFace, 0},
    {499, 189, 261, Look::Normal, Glyph::MenuFace, 0},
    // Tree images: seven 19 x 18 icons on black (the mask colour): group, server, DVR or
    // gateway, network video server, network camera, virtual server, channel.
    {130, 133, 18, Look::Normal, Glyph::TreeIcons, 7},
    {134, 133, 18, Look::Normal, Glyph::TreeIcons, 7},
    // The backup list's two 19 x 18 icons on black.
    {131, 38, 18, Look::Normal, Glyph::BackupIcons, 2},
    // The manager's virtual-server dialog: remove 38 x 44, move up and down 52 x 32.
    {172, 38, 44, Look::Normal, Glyph::Remove, 0},    {175, 38, 44, Look::Pressed, Glyph::Remove, 0},
    {170, 52, 32, Look::Normal, Glyph::MoveUp, 0},    {173, 52, 32, Look::Pressed, Glyph::MoveUp, 0},
    {171, 52, 32, Look::Normal, Glyph::MoveDown, 0},  {174, 52, 32, Look::Pressed, Glyph::MoveDown, 0},
};
// clang-format on

}  // namespace artgen
