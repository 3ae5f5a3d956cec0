#pragma once
// "未上传": the sessions recorded on this PC that the class server refused for good, each with
// the server's reason. They stay in this PC's practice file; the page only shows them, so
// that the teacher knows whose results the server does not have and why.
#include <QVector>
#include <QWidget>

#include "store/outbox.h"

class QTableWidget;

class SetAsidePage : public QWidget {
    Q_OBJECT
public:
    SetAsidePage(const QVector<SetAsideSession>& sessions, const QString& practiceFile, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_ = nullptr;
};
