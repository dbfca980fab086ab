// An IPv4 address control: four octets typed as a dotted address. An empty
// control stands for 0.0.0.0; a partly typed one for no address yet.
#pragma once

#include <QLineEdit>

#include <array>
#include <optional>

class CIpAddressCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);

    void SetAddress(const std::array<int, 4>& octets);
    // The typed address; none while it is incomplete.
    std::optional<std::array<int, 4>> Address() const;

signals:
    // The user typed a complete address (or emptied the control).
    void AddressEdited();
};
