#include "controls/TolThumbnailView.h"

TolThumbnailView::TolThumbnailView(QWidget* parent) : QWidget(parent) {}
