#pragma once

#include <QWidget>

// The library's thumbnail grid.
class TolThumbnailView : public QWidget
{
    Q_OBJECT
public:
    explicit TolThumbnailView(QWidget* parent = nullptr);
};
