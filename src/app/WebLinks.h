#pragma once

#include <QRect>
#include <QString>
#include <QUrl>

class QWidget;
class TolLinkLabel;

// The program's web pages that the About and welcome windows link to, and the link labels that
// show them.
namespace WebLinks {

struct WebLink
{
    QString caption;
    QUrl address;
};

// The program's web site, shown by its address.
WebLink programSite();
// The development log, shown by its title.
WebLink developmentLog();

// A link label showing the link's caption at its place in the window, opened and ready; the
// window binds its Action.
TolLinkLabel* makeLinkLabel(QWidget* window, const char* name, const WebLink& link, const QRect& place,
                            Qt::Alignment alignment);

// Opens the link in the browser.
void open(const WebLink& link);

} // namespace WebLinks
