/*
 * Builds the Screen page's five groups and moves values between them and the screen block in both
 * directions. Build creates the controls and then connects them; FillControls copies the block
 * into them and remakes the lists whose length depends on the channel count or the video output.
 * The channel, covert, sequence entry and order position lists act as selectors: choosing a row
 * loads its values into the neighbouring controls, and a user's change there goes straight into
 * the block for the selected row. While m_filling is set, the handlers that write to the block
 * leave it alone.
 */
#include "manager/setup/CScreenSetupPage.h"

#include "platform/cp949.h"
#include "uictrl/CMultiColCB.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Both ends are included, and the item index is the value minus from. Signed(-7, 7) gives 15
// items, so a stored 0 shows as -7, 7 as 0 and 14 as 7.
QStringList Signed(int from, int to) {
    QStringList items;
    for (int v = from; v <= to; ++v) {
        items << QString::number(v);
    }
    return items;
}

// The index is the stored dwell itself: 0 is SKIP, 1 is "1 sec" and 99 is the last item.
QStringList DwellItems() {
    QStringList items = {QStringLiteral("SKIP")};
    for (int s = 1; s <= 99; ++s) {
        items << QStringLiteral("%1 sec").arg(s);
    }
    return items;
}

// Gives 13 entries for a nine-channel unit (9 channels and 4 split screens) and 24 otherwise (16
// and 8). The order must follow the block's entry numbering, because the handlers use list
// positions as indices and stored values.
QStringList SequenceEntries(bool nine) {
    QStringList items;
    const int channels = nine ? 9 : 16;
    for (int ch = 1; ch <= channels; ++ch) {
        items << QStringLiteral("CH %1").arg(ch, 2, 10, QLatin1Char('0'));
    }
    if (nine) {
        items << "4DIV A"
              << "4DIV B"
              << "4DIV C"
              << "9DIV";
    } else {
        items << "4DIV A"
              << "4DIV B"
              << "4DIV C"
              << "4DIV D"
              << "4DIV E"
              << "9DIV A"
              << "9DIV B"
              << "16DIV";
    }
    return items;
}

using F = ScreenSetupBlock::Field;

}  // namespace

CScreenSetupPage::CScreenSetupPage(SetupBlocks& blocks, Context context)
    : CSetupPage(133, blocks, std::move(context)) {}

void CScreenSetupPage::Build() {
    QGroupBox* screen = Group(QStringLiteral(" SCREEN "), 0, 0);
    Label(screen, QStringLiteral("CH NUMBER"), 0);
    // FillControls adds rows of five texts in this column order: channel, title, brightness,
    // contrast, sharpness.
    m_channels = MultiColumn(screen, 1067, {50, 90, 40, 40, 40},
                             {CMultiColCB::DT_CENTER, CMultiColCB::DT_LEFT, CMultiColCB::DT_CENTER,
                              CMultiColCB::DT_CENTER, CMultiColCB::DT_CENTER},
                             0);
    Label(screen, QStringLiteral("TITLE"), 1);
    m_title = Edit(screen, 1054, 1);
    // This limit counts characters, not bytes. OnTitleEdited handles a title that passes it but
    // still does not fit the block's field.
    m_title->setMaxLength(16);
    Label(screen, QStringLiteral("BRIGHTNESS"), 2);
    m_brightness = Combo(screen, 1068, Signed(-7, 7), 2);
    Label(screen, QStringLiteral("CONTRAST"), 3);
    // A provisional range: FillControls replaces it once the video output is known.
    m_contrast = Combo(screen, 1069, Signed(-9, 9), 3);
    Label(screen, QStringLiteral("SHARPNESS"), 4);
    m_sharpness = Combo(screen, 1094, Signed(-3, 0), 4);
    Label(screen, QStringLiteral("VIDEO OUTPUT SELECT"), 5);
    m_output = Edit(screen, 1098, 5);
    m_output->setReadOnly(true);

    QGroupBox* seq = Group(QStringLiteral(" SEQUENCING "), 0, 1);
    Label(seq, QStringLiteral("SEQ. CH NUMBER"), 0);
    // Left empty, like the two ORDER combos, because the entries depend on the channel count,
    // which FillControls reads from the block.
    m_entry = Combo(seq, 1070, {}, 0);
    Label(seq, QStringLiteral("DWELL TIME"), 1);
    m_dwell = Combo(seq, 1322, DwellItems(), 1);
    Label(seq, QStringLiteral("ORDER"), 2);
    m_position = Combo(seq, 1073, {}, 2);
    m_order = Combo(seq, 1074, {}, 3);
    Label(seq, QStringLiteral("VIDEO LOSS SKIP"), 4);
    m_lossSkip = Radios(seq, {{1076, "OFF"}, {1075, "ON"}}, 4);

    QGroupBox* display = Group(QStringLiteral(" DISPLAY "), 1, 0);
    const struct {
        const char* label;
        int off, on;
    } rows[] = {{"DATE && TIME", 1078, 1077},
                {"HDD FREE SPACE", 1080, 1079},
                {"RECORD STATUS", 1082, 1081},
                {"TITLE", 1084, 1083},
                {"REMOTE ID", 1095, 1096}};
    for (int r = 0; r < 5; ++r) {
        // The doubled ampersand is the escaped form of a single one. A QLabel without a buddy
        // shows ampersands as they are, so the pair is reduced to one here.
        Label(display, QString::fromLatin1(rows[r].label).replace("&&", "&"), r);
        // Row 0 goes into slot 1, so the switch table further down uses slots 1 to 5.
        m_display[r + 1] = Radios(display, {{rows[r].off, "OFF"}, {rows[r].on, "ON"}}, r);
    }

    QGroupBox* covert = Group(QStringLiteral(" COVERT "), 1, 1);
    Label(covert, QStringLiteral("CH NUMBER"), 0);
    m_covert =
        MultiColumn(covert, 1085, {60, 60, 60},
                    {CMultiColCB::DT_CENTER, CMultiColCB::DT_CENTER, CMultiColCB::DT_CENTER}, 0);
    Label(covert, QStringLiteral("LIVE COVERT"), 1);
    m_liveCovert = Radios(covert, {{1087, "OFF"}, {1086, "ON"}}, 1);
    Label(covert, QStringLiteral("PLAY COVERT"), 2);
    m_playCovert = Radios(covert, {{1065, "OFF"}, {1088, "ON"}}, 2);

    QGroupBox* spot = Group(QStringLiteral(" SPOT "), 2, 0, 1, 2);
    Label(spot, QStringLiteral("TITLE DISPLAY"), 0);
    m_spotTitle = Radios(spot, {{1090, "OFF"}, {1089, "ON"}}, 0);
    Label(spot, QStringLiteral("SPOT MODE"), 1);
    m_spotMode = Radios(spot, {{1091, "MANUAL"}, {1092, "SEQUENCE"}}, 1);
    Label(spot, QStringLiteral("SPOT EVENT SCREEN"), 2);
    m_spotEvent = Radios(spot, {{1066, "OFF"}, {1093, "ON"}}, 2);

    // currentIndexChanged also fires when code moves the selection, unlike the activated signal
    // used for the value combos, so OnChannel must cope with being called in the middle of a fill.
    connect(m_channels, &QComboBox::currentIndexChanged, this, [this] { OnChannel(); });
    connect(m_title, &QLineEdit::textEdited, this, &CScreenSetupPage::OnTitleEdited);
    const auto perChannel = [this](QComboBox* combo, int field) {
        connect(combo, &QComboBox::activated, this, [this, combo, field] {
            // SelectedItem gives -1 for the extra "(v)" item, so choosing that item again leaves
            // the out-of-range value in the block as it was.
            const int item = SelectedItem(combo);
            if (!m_filling && Channel() >= 0 && item >= 0) {
                B().Model().SetValue(field, item, Channel());
            }
        });
    };
    perChannel(m_brightness, F::kBrightness);
    perChannel(m_contrast, F::kContrast);
    perChannel(m_sharpness, F::kSharpness);
    connect(m_entry, &QComboBox::activated, this, [this] { OnEntry(); });
    connect(m_dwell, &QComboBox::activated, this, [this] { OnDwell(); });
    connect(m_position, &QComboBox::activated, this, [this] { OnPosition(); });
    connect(m_order, &QComboBox::activated, this, [this] { OnOrder(); });
    connect(m_covert, &QComboBox::currentIndexChanged, this, [this] { OnCovertChannel(); });
    const auto perCovert = [this](QButtonGroup* group, int field) {
        // The id is the button's position in its group, 0 for OFF and 1 for ON, and is stored as
        // the value without conversion.
        connect(group, &QButtonGroup::idClicked, this, [this, field](int id) {
            const int ch = m_covert->currentIndex();
            if (!m_filling && ch >= 0) {
                B().Model().SetValue(field, id, ch);
            }
        });
    };
    perCovert(m_liveCovert, F::kLiveCovert);
    perCovert(m_playCovert, F::kPlayCovert);
    const std::pair<QButtonGroup*, int> switches[] = {
        {m_lossSkip, F::kVideoLossSkip},  {m_display[1], F::kDateTime},
        {m_display[2], F::kHddFree},      {m_display[3], F::kRecordStatus},
        {m_display[4], F::kTitleDisplay}, {m_display[5], F::kRemoteId},
        {m_spotTitle, F::kSpotTitle},     {m_spotMode, F::kSpotMode},
        {m_spotEvent, F::kSpotEvent}};
    for (const auto& [group, field] : switches) {
        // The init capture copies field because a structured binding cannot be captured by its
        // plain name in C++17. It also gives each connection its own field number rather than a
        // reference into the loop.
        connect(group, &QButtonGroup::idClicked, this, [this, field = field](int id) {
            if (!m_filling) {
                B().Model().SetValue(field, id);
            }
        });
    }
}

void CScreenSetupPage::EnableControls(bool on) {
    // Covers display and spot switches only. The combos, the edits and the covert radios keep
    // their state.
    for (int id :
         {1078, 1077, 1080, 1079, 1082, 1081, 1084, 1083, 1090, 1089, 1092, 1091, 1066, 1093}) {
        if (QWidget* w = Control(id)) {
            w->setEnabled(on);
        }
    }
    // Enabling also resets both channel lists, so FillControls has to call this before its AddRow
    // loops. A caller that enables the page without filling it afterwards leaves the two lists
    // without their rows.
    if (on) {
        m_channels->ResetContent();
        m_covert->ResetContent();
    }
}

int CScreenSetupPage::Channel() const {
    return m_channels->currentIndex();
}

// Cutting by bytes matters for Korean text, where a Hangul syllable takes two bytes in CP949: 16
// bytes hold eight such syllables, or 16 ASCII characters.
QString CScreenSetupPage::ListTitle(int channel) const {
    const ScreenSetupBlock& b = m_blocks.screen;
    if (b.Wide()) {
        // What the wide title is in CP949, at most 16 bytes.
        return platform::FromCp949(platform::ToCp949Limited(b.Title(channel), 16));
    }
    return b.Title(channel);
}

// Order matters here: the page is enabled and its lists reset first, then each list is refilled
// before a value is selected in it. Build must have run already.
void CScreenSetupPage::FillControls() {
    m_filling = true;
    EnableControls(true);
    ScreenSetupBlock& b = B();
    const SetupBlockModel& m = b.Model();
    const bool nine = b.Channels() == 9;
    // Contrast list by the video output.
    m_contrast->clear();
    // With 15 items a stored 7 means contrast 0; with the 19-item list it is 9. contrastBase
    // applies the same offset to the numbers in the channel list, so both places show the same
    // contrast.
    m_contrast->addItems(b.ContrastItems() == 15 ? Signed(-7, 7) : Signed(-9, 9));
    const int contrastBase = b.ContrastItems() == 15 ? 7 : 9;

    for (int ch = 0; ch < b.Channels(); ++ch) {
        m_channels->AddRow({QStringLiteral("CH %1").arg(ch + 1, 2, 10, QLatin1Char('0')),
                            ListTitle(ch), QString::number(m.Value(F::kBrightness, ch) - 7),
                            QString::number(m.Value(F::kContrast, ch) - contrastBase),
                            QString::number(m.Value(F::kSharpness, ch) - 3)});
    }
    m_channels->setCurrentIndex(0);
    m_filling = true;
    // Called directly because setCurrentIndex(0) emits nothing when the list already stands at 0,
    // as a combo does after its first row is added.
    OnChannel();
    m_filling = true;
    m_output->setText(m.Value(F::kVideoOut) == 1 ? QStringLiteral("VGA")
                                                 : QStringLiteral("COMPOSITE"));

    m_entry->clear();
    m_entry->addItems(SequenceEntries(nine));
    // ALL follows the real entries, so its index equals their count: 13 for nine channels,
    // otherwise 24. OnEntry recognises it by comparing with Entries(), which must therefore agree
    // with SequenceEntries.
    m_entry->addItem(QStringLiteral("ALL"));
    m_entry->setCurrentIndex(0);
    const int dwell = static_cast<int>(m.Value(F::kDwell, 0));
    // Selecting entry 0 by code does not emit activated, so its dwell is loaded here instead of
    // through OnEntry. A stored 120 is passed as item -1 and shows as "(120)".
    SelectValue(m_dwell, dwell <= 99 ? dwell : -1, dwell);

    m_position->clear();
    m_order->clear();
    for (int p = 1; p <= b.Entries(); ++p) {
        m_position->addItem(QString::number(p));
    }
    // OFF takes index 0, which shifts the entries by one: a stored order of 1 is CH 01, and 10 is
    // "4DIV A" on nine channels but CH 10 on sixteen.
    m_order->addItem(QStringLiteral("OFF"));
    m_order->addItems(SequenceEntries(nine));
    m_position->setCurrentIndex(0);
    const int order = static_cast<int>(m.Value(F::kOrder, 0));
    SelectValue(m_order, order <= b.Entries() ? order : -1, order);

    SetRadios(m_lossSkip, static_cast<int>(m.Value(F::kVideoLossSkip)));
    SetRadios(m_display[1], static_cast<int>(m.Value(F::kDateTime)));
    SetRadios(m_display[2], static_cast<int>(m.Value(F::kHddFree)));
    SetRadios(m_display[3], static_cast<int>(m.Value(F::kRecordStatus)));
    SetRadios(m_display[4], static_cast<int>(m.Value(F::kTitleDisplay)));
    SetRadios(m_display[5], static_cast<int>(m.Value(F::kRemoteId)));

    for (int ch = 0; ch < b.Channels(); ++ch) {
        // Any non-zero value is listed as On, whereas the radios match the exact number: a stored
        // 2 reads On here and "(2)" beside the radios.
        m_covert->AddRow(
            {QStringLiteral("CH %1").arg(ch + 1, 2, 10, QLatin1Char('0')),
             m.Value(F::kLiveCovert, ch) != 0 ? QStringLiteral("On") : QStringLiteral("Off"),
             m.Value(F::kPlayCovert, ch) != 0 ? QStringLiteral("On") : QStringLiteral("Off")});
    }
    m_covert->setCurrentIndex(0);
    m_filling = true;
    // Loads the first channel's radios even if the index did not change, for the same reason as
    // OnChannel above.
    OnCovertChannel();
    m_filling = true;

    SetRadios(m_spotMode, static_cast<int>(m.Value(F::kSpotMode)));
    SetRadios(m_spotEvent, static_cast<int>(m.Value(F::kSpotEvent)));
    SetRadios(m_spotTitle, static_cast<int>(m.Value(F::kSpotTitle)));
    // Has to come after EnableControls(true), which enables this pair regardless of the channel
    // count.
    for (int id : {1090, 1089}) {
        Control(id)->setEnabled(!nine);
    }
    m_filling = false;
}

void CScreenSetupPage::OnChannel() {
    const int ch = Channel();
    // An emptied list reports index -1, and a block that is not loaded has no values to show.
    if (ch < 0 || !B().Model().IsLoaded()) {
        return;
    }
    // The earlier flag is saved and put back rather than cleared, so a call from within
    // FillControls does not end the fill early.
    const bool filling = m_filling;
    m_filling = true;
    const SetupBlockModel& m = B().Model();
    m_title->setText(ListTitle(ch));
    const int contrast = static_cast<int>(m.Value(F::kContrast, ch));
    // The upper bound follows the current contrast list: 16 is a normal item among 19, but shows
    // as "(16)" when there are 15.
    SelectValue(m_contrast, contrast < B().ContrastItems() ? contrast : -1, contrast);
    const int brightness = static_cast<int>(m.Value(F::kBrightness, ch));
    SelectValue(m_brightness, brightness <= 14 ? brightness : -1, brightness);
    const int sharpness = static_cast<int>(m.Value(F::kSharpness, ch));
    SelectValue(m_sharpness, sharpness <= 3 ? sharpness : -1, sharpness);
    m_filling = filling;
}

void CScreenSetupPage::OnTitleEdited(const QString& text) {
    const int ch = Channel();
    if (m_filling || ch < 0) {
        return;
    }
    const QString stored = B().SetTitle(ch, text);
    // setText does not emit textEdited, so putting the shortened title back does not call this
    // handler again.
    if (stored != text) {
        // What does not fit the field is cut, and the edit shows what is kept.
        m_title->setText(stored);
    }
}

void CScreenSetupPage::OnEntry() {
    const int entry = m_entry->currentIndex();
    if (entry < 0) {
        return;
    }
    if (entry == B().Entries()) {
        // With no dwell selected, OnDwell writes nothing until the user picks a time.
        m_dwell->setCurrentIndex(-1);  // "ALL": no selection
        return;
    }
    const int dwell = static_cast<int>(B().Model().Value(F::kDwell, entry));
    SelectValue(m_dwell, dwell <= 99 ? dwell : -1, dwell);
}

void CScreenSetupPage::OnDwell() {
    const int entry = m_entry->currentIndex();
    const int item = SelectedItem(m_dwell);
    if (m_filling || entry < 0 || item < 0) {
        return;
    }
    // The index may be that of ALL, one past the last real entry, so it goes to SetDwell and not
    // straight to SetValue.
    B().SetDwell(entry, item);
}

// A position is a place in the sequence and its order value names what is shown there. This only
// reads; OnOrder does the writing.
void CScreenSetupPage::OnPosition() {
    const int p = m_position->currentIndex();
    if (p < 0) {
        return;
    }
    const int order = static_cast<int>(B().Model().Value(F::kOrder, p));
    SelectValue(m_order, order <= B().Entries() ? order : -1, order);
}

void CScreenSetupPage::OnOrder() {
    const int p = m_position->currentIndex();
    const int item = SelectedItem(m_order);
    if (!m_filling && p >= 0 && item >= 0) {
        // The item index is stored unchanged, so OFF writes 0 and the first channel writes 1.
        B().Model().SetValue(F::kOrder, item, p);
    }
}

void CScreenSetupPage::OnCovertChannel() {
    const int ch = m_covert->currentIndex();
    if (ch < 0 || !B().Model().IsLoaded()) {
        return;
    }
    const bool filling = m_filling;
    // Keeps m_filling set while the radios are loaded, then restores the caller's value as
    // OnChannel does.
    m_filling = true;
    SetRadios(m_liveCovert, static_cast<int>(B().Model().Value(F::kLiveCovert, ch)));
    SetRadios(m_playCovert, static_cast<int>(B().Model().Value(F::kPlayCovert, ch)));
    m_filling = filling;
}
