#pragma once

#include <QGroupBox>
#include <QVariant>

// A group box that carries one value for its window; the box itself never reads or writes it.
class tolGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    QVariant Tag;
};
