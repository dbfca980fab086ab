// The frame every remote setup page shares: a modeless child dialog of the
// main window, shown in its page frame (1024), that shows one setup block
// of the session and edits it in place. Every control is named ctl_<id>.
//
// The block lives in the session's SetupBlocks; a page's controls write
// their value into it as the user changes them, so the session's save step
// always sends what the page shows. A value the block holds outside a
// control's list shows as "(n)" and goes back unchanged unless the user
// picks another.
#pragma once

#include "manager/setup/SetupBlocks.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class CMultiColCB;
class QCheckBox;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSetupPage : public QDialog {
    Q_OBJECT
public:
    // The model code of the session's server and the UI texts.
    struct Context {
        std::function<unsigned()> modelCode;
        std::function<QString(int)> text;
    };

    CSetupPage(int dialogId, SetupBlocks& blocks, Context context);

    // Makes the page a hidden child of the main window and builds it.
    bool Create(QWidget* parent);
    // Builds the controls (once), disables the page's switches.
    virtual bool OnInitDialog();
    // Fills every control from the block.
    virtual void FillControls() = 0;
    virtual void EnableControls(bool on);
    // The control of an id (ctl_<id>); null when the page has none.
    QWidget* Control(int id) const;
    // Focuses a control, showing it first when it is hidden by a view.
    void FocusControl(int id);
    bool IsBuilt() const { return m_built; }

protected:
    virtual void Build() = 0;
    // Enter and Escape never close a page.
    void keyPressEvent(QKeyEvent* event) override;

    unsigned ModelCode() const { return m_context.modelCode ? m_context.modelCode() : 0; }
    QString Text(int n) const;

    // Builders. Each control gets its object name ctl_<id>.
    QGroupBox* Group(const QString& title, int row, int column, int rowSpan = 1,
                     int columnSpan = 1);
    QGridLayout* Grid(QGroupBox* group);
    QLabel* Label(QGroupBox* group, const QString& text, int row, int column = 0, int id = 0);
    QComboBox* Combo(QGroupBox* group, int id, const QStringList& items, int row, int column = 1);
    QLineEdit* Edit(QGroupBox* group, int id, int row, int column = 1);
    // A radio group in template order; its value is the index of the
    // checked button. Ids and labels pairwise.
    QButtonGroup* Radios(QGroupBox* group,
                         std::initializer_list<std::pair<int, const char*>> buttons, int row,
                         int column = 1);
    CMultiColCB* MultiColumn(QGroupBox* group, int id, std::initializer_list<int> widths,
                             std::initializer_list<int> aligns, int row, int column = 1);

    // A combo shows value v as item v (offset: item = v + offset); a value
    // outside its items is shown as an extra item "(v)" at the end.
    static void SelectValue(QComboBox* combo, int item, int raw);
    // The value the combo's selected item stands for: -1 for none or the
    // "(v)" item.
    static int SelectedItem(const QComboBox* combo);
    // A radio group shows value v as button v; any other value leaves no
    // button checked and the group's "(v)" label tells the value.
    void SetRadios(QButtonGroup* group, int value);
    static int CheckedIndex(const QButtonGroup* group);

    SetupBlocks& m_blocks;
    // Set while the page fills its controls: their signals change nothing.
    bool m_filling = false;

private:
    Context m_context;
    QGridLayout* m_grid = nullptr;
    bool m_built = false;
};
