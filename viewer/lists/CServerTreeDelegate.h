// Paints the server tree's items, colouring a server that a session is using
// (blue while live or on a gateway, magenta while searching or playing back,
// both on pale blue), except while it is drawn selected with focus.
#pragma once

#include <QStyledItemDelegate>

class ISessionStates;

class CServerTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CServerTreeDelegate(QObject* parent = nullptr);

    void SetSessionStates(const ISessionStates* states) { m_states = states; }
    const ISessionStates* SessionStates() const { return m_states; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const ISessionStates* m_states = nullptr;
};
